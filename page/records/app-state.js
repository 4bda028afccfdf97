// AppState is the only holder of records; views keep nothing of their own and redraw from it.
// Members are filled by loadRecords at start-up and always hold the kinds repairRecords gives.
export const AppState = {
  schedule: [],
  tasks: [],
  alarms: [],
  taskCheck: {},
  reading: [],
  milestoneDone: {},
  shortTermMilestones: [],
  readingPlans: [],
  profile: null,
};
