// Finishing a plan, marking it done and undoing that change the stored plans and, when the
// settings page holds a draft, the same plan there, so a later save does not write the old
// finish state back.
import { asText, isRecord } from '../foundation/record-values.js';
import { AppState } from '../records/app-state.js';
import { update } from '../records/write.js';

function planWithId(plans, id) {
  if (!Array.isArray(plans) || id === '') return undefined;
  return plans.find((plan) => isRecord(plan) && asText(plan.id) === id);
}

// Sets the fields of `change` on the plan `planId` (or on `record`, a stored plan given
// directly) and on the draft's plan of that id, then stores the plans. Returns false when there
// is no such plan.
export function updatePlanEverywhere(planId, change, record = planWithId(AppState.readingPlans, asText(planId))) {
  if (!isRecord(record)) return false;
  const id = asText(planId);
  update('readingPlans', (plans) => {
    const plan = plans === AppState.readingPlans ? record : planWithId(plans, id);
    if (plan) Object.assign(plan, change);
  });
  return true;
}
