package com.dax.pixcraft.codec.vazu;

import com.dax.pixcraft.pxcr.Image;
import com.dax.pixcraft.pxcr.NativeLibrary;
import com.dax.pixcraft.pxcr.pixCraftException;

/** Copies and converts rasters between primitive arrays. */
public final class Util {
  static {
    NativeLibrary.load();
  }

  private Util() {}

  /**
   * Copies or converts bands, one after another. On either side, sample {@code x} of row {@code y} of band {@code b}
   * is {@code bands[b][offsets[b] + y * lineStride + x * pixelStride]}. Strides may be negative, and several bands
   * may lie in one array. Each band is read as it stood before that band was written.
   *
   * <p>The types are the {@code TYPE_} codes of {@link Image} other than {@link Image#TYPE_BIT}. Integers saturate.
   * Floating values are clamped to the range of an integer destination and truncated toward zero, a NaN giving its
   * lowest value. A {@code float} destination gets the nearest value.
   *
   * @param dstBands the destination array of each band
   * @param srcBands the source array of each band
   * @param bands how many bands; 0 or less does nothing
   * @param width samples in a row of a band
   * @param height rows
   * @param dstType the type of the destination's samples
   * @param dstOffsets for each band, the index of its first destination sample
   * @param dstLineStride destination elements from one row to the next
   * @param dstPixelStride destination elements from one sample to the next
   * @param srcType the type of the source's samples
   * @param srcOffsets for each band, the index of its first source sample
   * @param srcLineStride source elements from one row to the next
   * @param srcPixelStride source elements from one sample to the next
   * @throws pixCraftException for a bad type or size; or for a band whose array is missing, is not the kind that its
   *     type calls for, does not hold every sample addressed, or as a destination has fewer than {@code width *
   *     height} elements. Earlier bands stay converted; that band and later ones are untouched.
   */
  public static native void Reformat(Object[] dstBands, Object[] srcBands, int bands, int width, int height,
      int dstType, int[] dstOffsets, int dstLineStride, int dstPixelStride, int srcType, int[] srcOffsets,
      int srcLineStride, int srcPixelStride);
}
