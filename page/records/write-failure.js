// Why a write of records failed, in words for the user. Storage engines word a full storage in
// English and each in their own way.
export const STORAGE_FULL = '存储空间不够，放不下这些数据';

export function failureText(error) {
  if (error?.name === 'QuotaExceededError') return STORAGE_FULL;
  if (error && typeof error === 'object' && 'message' in error) return String(error.message);
  return String(error);
}
