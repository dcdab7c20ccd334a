// Image tabs: the file drawn through the local file address, fitted or zoomed.

import { activeDocument } from '../../editor/documents';
import { el } from '../../ui/dom';
import { host } from '../../ui/hosts';
import { on } from '../../workbench/events';

const MIN_ZOOM = 0.05;
const MAX_ZOOM = 32;

let view: HTMLElement | null = null;
let image: HTMLImageElement;
let info: HTMLElement;

type Zoom = 'fit' | number;

function zoomOf(): Zoom {
  const z = view?.dataset.zoom ?? 'fit';
  return z === 'fit' ? 'fit' : Number(z);
}

/** The scale drawn now: in fit mode the displayed width over the natural one. */
function scale(): number {
  const zoom = zoomOf();
  if (zoom !== 'fit') return zoom;
  return image.naturalWidth ? image.clientWidth / image.naturalWidth : 1;
}

function describe(): void {
  if (!image.naturalWidth) return;
  info.textContent = `${image.naturalWidth} × ${image.naturalHeight} px · ${Math.round(scale() * 100)} % · clic: ajustar/100 % · Ctrl+rueda: zoom`;
}

export function setZoom(zoom: Zoom): void {
  if (!view) return;
  view.dataset.zoom = String(zoom);
  view.classList.toggle('fit', zoom === 'fit');
  image.style.width = zoom === 'fit' ? '' : `${Math.round(image.naturalWidth * zoom)}px`;
  describe();
}

function create(): HTMLElement {
  image = el('img', { draggable: 'false', alt: '' });
  info = el('div', { class: 'image-info muted' });
  const stage = el('div', { class: 'image-stage' }, image);
  const created = el('div', { id: 'image-view', tabindex: '-1', hidden: true }, stage, info);
  image.addEventListener('load', describe);
  image.addEventListener('error', () => (info.textContent = 'No se pudo mostrar la imagen.'));
  image.addEventListener('click', () => setZoom(zoomOf() === 'fit' ? 1 : 'fit'));
  created.addEventListener('wheel', (e) => {
    if (!e.ctrlKey) return;
    e.preventDefault();
    const next = scale() * (e.deltaY < 0 ? 1.25 : 0.8);
    setZoom(Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, next)));
  }, { passive: false });
  host('editor-host').append(created);
  return created;
}

function update(): void {
  const doc = activeDocument();
  if (doc?.kind !== 'image') {
    if (view) view.hidden = true;
    return;
  }
  view ??= create();
  view.hidden = false;
  view.dataset.path = doc.path;
  info.textContent = '';
  setZoom('fit');
  image.src = `/localfile?path=${encodeURIComponent(doc.path)}&v=${Date.now()}`;
  view.focus();
}

export function setupImageView(): void {
  on('active', update);
}
