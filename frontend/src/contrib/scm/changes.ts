// Opening a change of the view's lists: for now, the file itself.

import { openDocument } from '../../editor/documents';
import type { GitFile } from '../../platform/types';
import type { RowKind } from './model';

export async function openChange(file: GitFile, _kind: RowKind): Promise<void> {
  await openDocument(file.path);
}
