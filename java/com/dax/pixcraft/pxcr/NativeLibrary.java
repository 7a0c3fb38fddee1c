package com.dax.pixcraft.pxcr;

/** Loads the native library. Every class that has native methods does this when it is first used. */
public final class NativeLibrary {
  private NativeLibrary() {}

  /**
   * Loads {@code tkit_vazu} from {@code java.library.path}, unless it is loaded already.
   *
   * @throws UnsatisfiedLinkError if it is not there
   */
  public static void load() {
    System.loadLibrary("tkit_vazu");
  }
}
