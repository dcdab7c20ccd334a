// The preview area: rendered Markdown beside the editor, and image tabs.

import { registerSetup } from '../../workbench/contributions';
import { setupImageView } from './imageview';
import { setupMarkdownPreview } from './markdownview';

registerSetup(setupMarkdownPreview);
registerSetup(setupImageView);
