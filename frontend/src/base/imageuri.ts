// The editor model address of an image tab. The path travels encoded as one path segment: a
// POSIX path spelled out would start the address's path with "//", which the URI rules forbid
// without an authority, and a Windows path would bring its drive colon and backslashes.

import { URI } from 'monaco-editor/esm/vs/base/common/uri.js';

export function imageModelUri(path: string): URI {
  return URI.from({ scheme: 'talvoro-image', path: `/${encodeURIComponent(path)}` });
}
