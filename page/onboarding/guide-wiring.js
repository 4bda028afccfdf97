// One click listener on the guide's layer dispatches every control; the profile card's
// "初次见面" opens the guide again; start-up opens it while no name is stored.
import { AppState } from '../records/app-state.js';
import { hasStoredPlan } from '../records/persist.js';
import { failureText } from '../records/write-failure.js';
import { redrawAll } from '../shell/views.js';
import { guarded } from '../backups/backup-guard.js';
import { BACKUP_REASONS } from '../backups/backup-rules.js';
import { applyDemoChoice } from './demo-choice.js';
import { keepProfileOnSkip, saveGuideProfile } from './guide-profile.js';
import { GUIDE_CONTROLS, GUIDE_DONE_STEP, demoChoiceOf, hasProfileName, stepAfterNext, stepAfterPrev } from './guide-steps.js';
import { chooseDemoCard, guideStep, hideGuide, openGuide, selectedDemo, showGuideStep } from './guide-view.js';
import { startTour } from './tour.js';

const PLAN_NOT_STORED = '计划没能保存，原来的计划保持不变：';
export const REPLACE_QUESTION =
  '这会替换你现在的作息表、每日任务、提醒、里程碑和阅读计划（打卡与阅读记录保留）。确定要替换吗？';

// Opened again with a plan of the user's own, the guide starts from the stored profile and offers
// keeping that plan, chosen already.
function openGuideFromRecords() {
  openGuide({ profile: AppState.profile, keepOffered: hasStoredPlan() });
}

// Stores the chosen plan (unless kept) and the profile, and shows the last step.
function finishGuidePlan(choice) {
  try {
    if (choice !== 'keep') applyDemoChoice(choice);
  } catch (error) {
    window.alert(PLAN_NOT_STORED + failureText(error));
    return;
  }
  saveGuideProfile();
  // The header shows the new name and start date, the views the new plan.
  redrawAll();
  showGuideStep(GUIDE_DONE_STEP);
}

function leaveGuide() {
  hideGuide();
  startTour();
}

const ACTIONS = {
  choose: (control) => chooseDemoCard(control),
  next: () => showGuideStep(stepAfterNext(guideStep())),
  prev: () => showGuideStep(stepAfterPrev(guideStep())),
  finishDemo: () => {
    const choice = demoChoiceOf(selectedDemo());
    if (choice === 'keep') return finishGuidePlan(choice);
    if (hasStoredPlan() && !window.confirm(REPLACE_QUESTION)) return undefined;
    // The choice replaces the planning lists: backed up first where backups are kept, and the
    // guide stays on this step when the backup failed and the user would rather not go on.
    return guarded(BACKUP_REASONS.guideChoice, () => finishGuidePlan(choice));
  },
  finish: leaveGuide,
  skip: (control, event) => {
    event.preventDefault();
    keepProfileOnSkip();
    leaveGuide();
  },
};

function onGuideClick(event) {
  const target = event.target;
  if (!target?.closest) return;
  for (const [selector, action] of GUIDE_CONTROLS) {
    const control = target.closest(selector);
    if (control && event.currentTarget.contains(control)) {
      ACTIONS[action](control, event);
      return;
    }
  }
}

export function wireGuide() {
  document.getElementById('guideOverlay')?.addEventListener('click', onGuideClick);
  document.getElementById('reGuideBtn')?.addEventListener('click', openGuideFromRecords);
}

// Start-up: the guide greets whoever has not given a name yet.
export function openGuideWhenUnnamed() {
  if (!hasProfileName(AppState.profile)) openGuideFromRecords();
}
