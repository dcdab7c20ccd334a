// The machine the back end runs on, as far as the page words things: the host's own name for
// its environment and folders, and whether WSL can be offered at all. Until the back end has
// answered, the page speaks as on Windows with WSL.

export interface Machine {
  os: string; // "windows" or "linux"
  wsl: boolean; // wsl.exe can be started
}

export const machine: Machine = { os: 'windows', wsl: true };

export function setMachine(facts: Machine): void {
  machine.os = facts.os === 'linux' ? 'linux' : 'windows';
  machine.wsl = facts.wsl === true;
}

export interface HostTexts {
  /** The host environment's label. */
  label: string;
  /** The folder command's title and its welcome button. */
  openFolder: string;
  openFolderButton: string;
  /** The entry that shows a file in the desktop's file manager. */
  reveal: string;
  /** The environment command's title. */
  selectEnv: string;
  /** What the host environment runs and how its paths read, in the environment picker. */
  envDetail: string;
  /** The welcome screen's line under the logo. */
  tagline: string;
  /** The run prompt's name for the host environment. */
  prompt: string;
  /** Whether "/…" is one of the host's own absolute paths. */
  posixPaths: boolean;
}

export function hostTexts(m: Machine = machine): HostTexts {
  if (m.os === 'linux') {
    return {
      label: 'Linux',
      openFolder: 'Abrir carpeta…',
      openFolderButton: 'Abrir carpeta',
      reveal: 'Mostrar en la carpeta',
      selectEnv: m.wsl ? 'Seleccionar entorno (Linux / WSL)…' : 'Seleccionar entorno…',
      envDetail: 'sh · rutas /…',
      tagline: `Editor para Go · Java · PHP · Bash — Linux${m.wsl ? ' y WSL' : ''}`,
      prompt: 'linux',
      posixPaths: true,
    };
  }
  return {
    label: 'Windows',
    openFolder: 'Abrir carpeta de Windows…',
    openFolderButton: 'Abrir carpeta de Windows',
    reveal: 'Mostrar en el Explorador de Windows',
    selectEnv: m.wsl ? 'Seleccionar entorno (Windows / WSL)…' : 'Seleccionar entorno…',
    envDetail: 'cmd.exe · rutas C:\\…',
    tagline: `Editor para Go · Java · PHP · Bash — Windows 11${m.wsl ? ' y WSL' : ''}`,
    prompt: 'win',
    posixPaths: false,
  };
}
