// Output waiting for a terminal emulator that parses one write at a time. A flood arrives in
// many small chunks; what piles up while the emulator parses leaves as one larger write, so the
// page spends its time parsing rather than drawing a frame between every two chunks. The
// emulator parses a write whole before it looks at the clock, so the size of a write follows
// how fast the last ones were parsed: a task stays near a target time on a fast machine and on a
// loaded one, and while the emulator is still cold.

/** A piece of output; `counted` output is acknowledged to the back end once parsed. */
export interface Output {
  data: string | Uint8Array;
  counted: boolean;
}

export interface WriteSizes {
  /** Units (characters or bytes) of the first write, and the fewest of any later one. */
  min: number;
  max: number;
  /** The time a write should take to parse. */
  targetMs: number;
}

export class OutputQueue {
  private readonly items: Output[] = [];
  private maxWrite: number;
  // Bytes joined for a write: one buffer kept, since a flood would otherwise allocate (and the
  // collector free) a large one per write.
  private scratch = new Uint8Array(0);

  constructor(private readonly sizes: WriteSizes) {
    this.maxWrite = sizes.min;
  }

  /** The most units the next write takes. */
  get writeSize(): number {
    return this.maxWrite;
  }

  /**
   * A write of `units` took `ms` to parse. A write slower than the target shrinks the next ones
   * at once; a quicker one lets them grow, at most twice as large, and only when it was near the
   * size allowed (a few keys' echo says nothing of the rate).
   */
  parsed(units: number, ms: number): void {
    const fits = (units / Math.max(ms, 0.5)) * this.sizes.targetMs;
    if (ms > this.sizes.targetMs) this.maxWrite = Math.max(this.sizes.min, Math.min(this.maxWrite, Math.floor(fits)));
    else if (units >= this.maxWrite / 2) this.maxWrite = Math.max(this.sizes.min, Math.min(this.sizes.max, Math.floor(fits), this.maxWrite * 2));
  }

  get empty(): boolean {
    return this.items.length === 0;
  }

  push(data: string | Uint8Array, counted: boolean): void {
    if (data.length > 0) this.items.push({ data, counted });
  }

  /**
   * The next write: the oldest output joined with what follows it of the same kind (text or
   * bytes, counted or not), up to `writeSize` units, in order. Joined bytes live in a buffer the
   * next take reuses: a write must be parsed before the next is taken.
   */
  take(): Output | undefined {
    const head = this.items[0];
    if (!head) return undefined;
    const parts: (string | Uint8Array)[] = [];
    let size = 0;
    while (size < this.maxWrite) {
      const item = this.items[0];
      if (!item || item.counted !== head.counted || typeof item.data !== typeof head.data) break;
      const room = this.maxWrite - size;
      if (item.data.length > room) {
        parts.push(slice(item.data, 0, room));
        item.data = slice(item.data, room);
        size += room;
        break;
      }
      parts.push(item.data);
      size += item.data.length;
      this.items.shift();
    }
    return { data: this.join(parts, size), counted: head.counted };
  }

  clear(): void {
    this.items.length = 0;
    this.scratch = new Uint8Array(0);
  }

  private join(parts: (string | Uint8Array)[], size: number): string | Uint8Array {
    if (parts.length === 1) return parts[0]!;
    if (typeof parts[0] === 'string') return parts.join('');
    if (this.scratch.length < size) this.scratch = new Uint8Array(Math.max(size, this.maxWrite));
    let at = 0;
    for (const p of parts as Uint8Array[]) {
      this.scratch.set(p, at);
      at += p.length;
    }
    return this.scratch.subarray(0, size);
  }
}

function slice(data: string | Uint8Array, from: number, to?: number): string | Uint8Array {
  return typeof data === 'string' ? data.slice(from, to) : data.subarray(from, to);
}

