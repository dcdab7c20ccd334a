// Linux paths inside a WSL distribution as the folder picker uses them: "/" separated, rooted at
// "/", reached from Windows through the distribution's share.

import { shareRest } from './paths';

export function linuxParent(path: string): string {
  if (path === '/') return '/';
  const cut = path.lastIndexOf('/');
  return cut <= 0 ? '/' : path.slice(0, cut);
}

export function linuxJoin(folder: string, name: string): string {
  return folder === '/' ? `/${name}` : `${folder}/${name}`;
}

/** Trailing slashes removed; "/" when nothing remains. */
export function linuxTrim(path: string): string {
  const trimmed = path.replace(/\/+$/, '');
  return trimmed === '' ? '/' : trimmed;
}

export function sharePath(distro: string, path: string): string {
  return `\\\\wsl.localhost\\${distro}${path === '/' ? '\\' : path.replace(/\//g, '\\')}`;
}

/** The Linux path of a share path of the distribution; "/" when there is none. */
export function linuxOfShare(share: string): string {
  return shareRest(share) ?? '/';
}
