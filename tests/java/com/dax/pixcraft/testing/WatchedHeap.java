package com.dax.pixcraft.testing;

import static org.junit.jupiter.api.Assertions.assertEquals;

import com.dax.pixcraft.pxcr.NativeLibrary;

/** The library's own native allocations. Works only with the copy of the library that is linked to be watched. */
public final class WatchedHeap {
  static {
    NativeLibrary.load();
  }

  public static final long NONE = -1;

  private WatchedHeap() {}

  /**
   * Runs the job with its allocation number {@code failing} refused, checks that it leaves no block behind, and returns
   * how many it asked for.
   */
  public static long runWithoutLeak(Runnable job, long failing) {
    long[] results = new long[2];
    watch(job, failing, results);
    assertEquals(0, results[1], "blocks leaked, with allocation " + failing + " failing");
    return results[0];
  }

  private static native void watch(Runnable job, long failing, long[] results);
}
