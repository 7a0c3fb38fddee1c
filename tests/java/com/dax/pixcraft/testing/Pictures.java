package com.dax.pixcraft.testing;

import com.dax.pixcraft.pxcr.Image;
import java.util.Random;

/** Packed 8-bit images for tests. */
public final class Pictures {
  private Pictures() {}

  public static Image blank(int channels, int width, int height) {
    return new Image(Image.TYPE_U8, channels, width, height, width * channels, new byte[width * channels * height]);
  }

  public static Image noise(int channels, int width, int height) {
    Image image = blank(channels, width, height);
    new Random(width * 31L + height).nextBytes(samples(image));
    return image;
  }

  /** Gentle waves, different in each channel, which a lossy codec keeps well. */
  public static Image smooth(int channels, int width, int height) {
    Image image = blank(channels, width, height);
    byte[] samples = samples(image);
    for (int i = 0; i < samples.length; i++) {
      int c = i % channels, x = i / channels % width, y = i / image.stride;
      samples[i] = (byte) (128 + 60 * Math.sin(x / 11.0 + c) + 60 * Math.cos(y / 13.0 + 2 * c));
    }
    return image;
  }

  public static byte[] samples(Image image) {
    return (byte[]) image.data;
  }

  /** The largest difference between two runs of unsigned samples of the same length. */
  public static int maxDifference(byte[] a, byte[] b) {
    if (a.length != b.length) throw new AssertionError(a.length + " samples against " + b.length);
    int largest = 0;
    for (int i = 0; i < a.length; i++) largest = Math.max(largest, Math.abs((a[i] & 255) - (b[i] & 255)));
    return largest;
  }
}
