// The settings file that export writes and import reads: its marks. Its members are the records'
// `inFile` column (records/keys.js FILE_MEMBERS).
export const FILE_TYPE = 'qingribu_settings_export';
export const FILE_VERSION = 1;
export const FILE_MIME_TYPE = 'application/json';
