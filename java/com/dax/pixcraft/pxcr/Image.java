package com.dax.pixcraft.pxcr;

/**
 * Describes the samples of an image in a primitive array. The codecs read these fields by name, so an object of any
 * other class that has them serves as well.
 *
 * <p>Sample {@code c} of pixel {@code x} in row {@code y} is {@code data[offset + y * stride + x * channels + c]}. A
 * method that touches the samples raises {@link pixCraftException} unless {@code data} is the array that {@code type}
 * calls for and holds all of them. The samples of one image may take up to 2<sup>31</sup> - 1 bytes.
 */
public class Image {
  /** One bit a sample, most significant first, in a {@code byte[]}. */
  public static final int TYPE_BIT = 0;
  /** Unsigned 8-bit samples in a {@code byte[]}. */
  public static final int TYPE_U8 = 1;
  /** Signed 16-bit samples in a {@code short[]}. */
  public static final int TYPE_S16 = 2;
  /** Signed 32-bit samples in an {@code int[]}. */
  public static final int TYPE_S32 = 3;
  /** Samples in a {@code float[]}. */
  public static final int TYPE_F32 = 4;
  /** Samples in a {@code double[]}. */
  public static final int TYPE_F64 = 5;
  /** Unsigned 16-bit samples in a {@code short[]}. */
  public static final int TYPE_U16 = 6;

  /** In a request only: let the codec choose. */
  public static final int FORMAT_AUTO = -1;
  /** Components as the file stores them, with no colour meaning. */
  public static final int FORMAT_AS_STORED = 0;
  /** Palette indices. */
  public static final int FORMAT_PALETTE = 1;
  /** Grey. */
  public static final int FORMAT_GREY = 2;
  /** Red, green, blue. */
  public static final int FORMAT_RGB = 3;
  /** Blue, green, red. */
  public static final int FORMAT_BGR = 4;
  /** Alpha, red, green, blue. */
  public static final int FORMAT_ARGB = 5;
  /** Alpha, blue, green, red. */
  public static final int FORMAT_ABGR = 6;
  /** Grey, alpha. */
  public static final int FORMAT_GREY_ALPHA = 9;
  /** Red, green, blue, alpha. */
  public static final int FORMAT_RGBA = 10;
  /** Cyan, magenta, yellow, black. */
  public static final int FORMAT_CMYK = 11;
  /** Y, Cb, Cr. */
  public static final int FORMAT_YCBCR = 12;
  /** Y, Cb, Cr, alpha. */
  public static final int FORMAT_YCBCR_ALPHA = 13;
  /** Y, Cb, Cr, black. */
  public static final int FORMAT_YCCK = 14;

  /** One of the {@code TYPE_} codes. */
  public int type;
  /** Samples in a pixel, 1 to 4, stored next to each other. */
  public int channels;
  /** Pixels in a row. */
  public int width;
  /** Rows. */
  public int height;
  /** Array elements from the start of one row to the start of the next; may be negative. */
  public int stride;
  /** The array index at which row 0 starts. */
  public int offset;
  /** Margins for the caller's own use; the library neither reads nor writes them. */
  public byte[] paddings;
  /** For {@link #TYPE_BIT}: where each row starts in its first byte, from 0 (most significant) to 7. */
  public int bitoffset;
  /** One of the {@code FORMAT_} codes. */
  public int format;
  /** The array of samples. */
  public Object data;

  /** Makes an image whose fields are all 0 or null, for the caller or a codec to fill in. */
  public Image() {}

  /**
   * Describes an array whose first row starts at index 0.
   *
   * @param type one of the {@code TYPE_} codes
   * @param channels samples in a pixel
   * @param width pixels in a row
   * @param height rows
   * @param stride array elements from one row to the next
   * @param data the array of samples
   */
  public Image(int type, int channels, int width, int height, int stride, Object data) {
    this.type = type;
    this.channels = channels;
    this.width = width;
    this.height = height;
    this.stride = stride;
    this.data = data;
  }
}
