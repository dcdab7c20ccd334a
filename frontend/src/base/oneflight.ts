// Work that must not overlap itself, such as reading a status: a call while a run is under way
// gets that run, which then goes once more after it, so that a change seen meanwhile is not missed.

export function oneInFlight(work: () => Promise<void>): () => Promise<void> {
  let running: Promise<void> | null = null;
  let again = false;
  return () => {
    if (running) {
      again = true;
      return running;
    }
    running = (async () => {
      try {
        do {
          again = false;
          await work();
        } while (again);
      } finally {
        running = null;
      }
    })();
    return running;
  };
}
