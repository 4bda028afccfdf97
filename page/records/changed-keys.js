// Which keys of a map member (check-ins by day, milestones reached) a write may have changed, so a
// sync compares a tick's day with its document and not years of them. Pure.
import { isRecord } from '../foundation/record-values.js';

// Runs `change` on the map `value` as the records' writer does (in place, or returning a
// replacement), noting each key it reads or writes: a key whose value it was handed may have been
// changed in place. Returns { replacement, keys }: keys null when any key may have changed (the
// change listed the keys, or replaced the whole value).
export function changeNotingKeys(value, change) {
  if (!isRecord(value)) return { replacement: change(value), keys: null };
  const keys = new Set();
  let all = false;
  const note = (key) => {
    if (typeof key === 'string') keys.add(key);
  };
  const seen = new Proxy(value, {
    get(target, key) {
      note(key);
      return Reflect.get(target, key);
    },
    getOwnPropertyDescriptor(target, key) {
      note(key);
      return Reflect.getOwnPropertyDescriptor(target, key);
    },
    set(target, key, next) {
      note(key);
      return Reflect.set(target, key, next);
    },
    defineProperty(target, key, descriptor) {
      note(key);
      return Reflect.defineProperty(target, key, descriptor);
    },
    deleteProperty(target, key) {
      note(key);
      return Reflect.deleteProperty(target, key);
    },
    ownKeys(target) {
      all = true;
      return Reflect.ownKeys(target);
    },
  });
  const replacement = change(seen);
  if (replacement === undefined || replacement === seen) return { replacement: undefined, keys: all ? null : keys };
  return { replacement, keys: null };
}

// The keys noted for a member's recent writes, by revision.
export class KeyLog {
  constructor(kept = 64) {
    this.kept = kept;
    this.entries = [];
  }

  note(revision, keys) {
    this.entries.push({ revision, keys });
    if (this.entries.length > this.kept) this.entries.shift();
  }

  // The keys the writes after `revision` up to `current` may have changed, or null when that is
  // not known (a write whose keys were not noted, or writes older than the ones kept).
  since(revision, current) {
    if (revision === current) return new Set();
    const first = this.entries[0];
    if (!first || first.revision > revision + 1 || revision > current) return null;
    const keys = new Set();
    for (const { revision: at, keys: noted } of this.entries) {
      if (at <= revision) continue;
      if (!noted) return null;
      for (const key of noted) keys.add(key);
    }
    return keys;
  }
}

// A change of a map member given as its changed keys only (key → new value, undefined to remove
// it), as a sync hands over a tick from another device: the records make it on their own value in
// place, so taking a tick does not copy years of check-ins.
const PATCH = Symbol('map patch');

export const mapPatch = (entries) => ({ [PATCH]: true, entries });

export const isMapPatch = (value) => value !== null && typeof value === 'object' && value[PATCH] === true;

// Makes the patch on `target`; returns a function that puts back what it changed.
export function patchInPlace(target, { entries }) {
  const undo = [];
  for (const [key, value] of entries) {
    undo.push([key, Object.hasOwn(target, key), target[key]]);
    if (value === undefined) delete target[key];
    else Object.defineProperty(target, key, { value, enumerable: true, writable: true, configurable: true });
  }
  return () => {
    for (const [key, had, value] of undo.reverse()) {
      if (had) Object.defineProperty(target, key, { value, enumerable: true, writable: true, configurable: true });
      else delete target[key];
    }
  };
}

export function patchedCopy(target, patch) {
  const copy = isRecord(target) ? { ...target } : {};
  patchInPlace(copy, patch);
  return copy;
}
