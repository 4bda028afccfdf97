// The welcome guide's steps and where each control leads. Pure: no document, no state.
import { asText, isRecord } from '../foundation/record-values.js';

// The step that "开始使用" leads to once the plan and the profile are written.
export const GUIDE_DONE_STEP = 4;
// The last step that "下一步" reaches; the choice step moves on only through "开始使用".
const LAST_NEXT_STEP = 3;

// The controls in the order a click tests them: the first that holds the clicked element wins.
export const GUIDE_CONTROLS = Object.freeze([
  ['.demo-card', 'choose'],
  ['[data-guide-next]', 'next'],
  ['[data-guide-prev]', 'prev'],
  ['[data-guide-finish-demo]', 'finishDemo'],
  ['[data-guide-finish]', 'finish'],
  ['[data-guide-skip]', 'skip'],
]);

export function stepAfterNext(step) {
  return step < LAST_NEXT_STEP ? step + 1 : step;
}

export function stepAfterPrev(step) {
  return step > 1 ? step - 1 : step;
}

// A dot is active on its own step and done on every later one.
export function guideDotState(dot, step) {
  return { active: dot === step, done: dot < step };
}

// [profile field, input id] of the guide's profile step.
export const GUIDE_FIELD_IDS = Object.freeze([
  ['name', 'guideName'],
  ['birthday', 'guideBirthday'],
  ['stage', 'guideStage'],
  ['startDate', 'guideStart'],
]);

// No card chosen means the sample plan.
export function demoChoiceOf(selected) {
  return selected || 'sample';
}

// Only a stored, non-empty name keeps the guide from opening by itself.
export function hasProfileName(profile) {
  return isRecord(profile) && asText(profile.name) !== '';
}
