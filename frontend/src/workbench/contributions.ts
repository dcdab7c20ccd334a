// The areas' set-ups. Each area's index registers its own when main.ts imports it; start-up
// runs them in that order, once the editor exists and the machine's facts are known (titles and
// the WSL entries depend on them).

const setups: (() => void)[] = [];

export function registerSetup(setup: () => void): void {
  setups.push(setup);
}

export function runSetups(): void {
  for (const setup of setups.splice(0)) setup();
}
