// Finishing a plan, marking it done and undoing that change the stored plans and, when the
// settings page holds a draft, the same plan there, so a later save does not write the old
// finish state back.
import { asText, isRecord } from '../foundation/record-values.js';
import { numberOf } from './reading-progress.js';
import { AppState } from '../records/app-state.js';
import { update } from '../records/write.js';

function planWithId(plans, id) {
  if (!Array.isArray(plans) || id === '') return undefined;
  return plans.find((plan) => isRecord(plan) && asText(plan.id) === id);
}

// Applies `change(plan)` to the plan `planId` (or to `record`, a stored plan given directly) and to
// the draft's plan of that id, then stores the plans. Returns false when there is no such plan.
export function updatePlanEverywhere(planId, change, record = planWithId(AppState.readingPlans, asText(planId))) {
  if (!isRecord(record)) return false;
  const id = asText(planId);
  update('readingPlans', (plans) => {
    const plan = plans === AppState.readingPlans ? record : planWithId(plans, id);
    if (plan) change(plan);
  });
  return true;
}

// A finish sets only the finish fields: the date and the total's sign, which marks a finished
// plan. The total itself stays each copy's own, so a total edited in an unsaved draft survives.
export function finishPlan(plan, finishDate) {
  plan.total = -Math.abs(numberOf(plan.total));
  plan.finishDate = finishDate;
  delete plan.reopenedAt;
}

// Undoing a finish remembers how much was read then, so the plan is not finished again by the
// next drawing, only once the log changes.
export function reopenPlan(plan, read) {
  plan.total = Math.abs(numberOf(plan.total));
  plan.finishDate = '';
  plan.reopenedAt = read;
}
