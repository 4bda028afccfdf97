// Addresses of the makers' own web site; the only configurable values outside the data.
export const FEEDBACK_URL = 'https://qingribu.app/feedback';
