package com.dax.pixcraft.codec.png;

import com.dax.pixcraft.pxcr.Image;
import com.dax.pixcraft.pxcr.NativeLibrary;
import com.dax.pixcraft.pxcr.pixCraftException;

/**
 * Writes PNG files of every colour type and bit depth, interlaced or not.
 *
 * <pre>{@code
 * int handle = Encoder.encode_init();
 * Encoder.setTextualData(handle, "Title".getBytes(ISO_8859_1), "Dahlia".getBytes(ISO_8859_1));
 * Encoder.encode(out, new Image(Image.TYPE_U8, 3, width, height, 3 * width, rgb), handle, Encoder.INTERLACE_NONE);
 * }</pre>
 *
 * <p>There is no free method: {@link #encode} ends the handle, whether it succeeds or not. To give one up, call it
 * with a null stream and catch the exception.
 *
 * <h2>Chunks</h2>
 *
 * <p>Each call of a chunk setter adds one chunk. The file holds first cHRM, gAMA, iCCP, pHYs, sBIT, sPLT and sRGB;
 * then PLTE; then hIST, bKGD and tRNS; then user chunks; the image data; tEXt, zTXt, iTXt and tIME; and user chunks
 * again. Within each group the order is that of the calls.
 *
 * <p>Numbers are cut to the width of their fields. That the contents make sense, and that a chunk which the standard
 * allows once is set once, is the caller's to see to.
 *
 * <p>A keyword, name or text ends at its first 0 byte, or else where its array ends. A setter without a result raises
 * {@link pixCraftException} for a dead handle, a null array, a count that is negative or exceeds its array, or a lack
 * of memory; it then adds nothing.
 */
public final class Encoder {
  /** For {@link #encode}: rows from top to bottom. */
  public static final int INTERLACE_NONE = 0;
  /** For {@link #encode}: seven passes. */
  public static final int INTERLACE_ADAM7 = 1;

  /** For {@link #setStrategy}: zlib's strategy for ordinary data. */
  public static final int STRATEGY_DEFAULT = 0;
  /** For {@link #setStrategy}: zlib's strategy for filtered data, which a new encoder has. */
  public static final int STRATEGY_FILTERED = 1;
  /** For {@link #setStrategy}: no search for repeats, which is the fastest. */
  public static final int STRATEGY_HUFFMAN_ONLY = 2;

  /** For {@link #setUserData}: before the image data. */
  public static final int BEFORE_IMAGE_DATA = 0;
  /** For {@link #setUserData}: after the image data. */
  public static final int AFTER_IMAGE_DATA = 1;

  static {
    NativeLibrary.load();
  }

  private Encoder() {}

  /**
   * Starts an encoder.
   *
   * @return the handle; 0 when memory runs out
   */
  public static native int encode_init();

  /**
   * Writes the whole file and ends the handle. One channel is grey, or palette indices if a palette was set and the
   * depth is not 16; two are grey and alpha; three are red, green and blue; four are those and alpha. The image's
   * {@code format} is not consulted. Its samples are copied before the stream is first called, which takes as much
   * native memory again.
   *
   * @param out an object with a method {@code void write(byte[], int, int)}
   * @param image an {@link Image}, or an object with the same fields, of {@link Image#TYPE_BIT}, {@link Image#TYPE_U8}
   *     or {@link Image#TYPE_U16}
   * @param handle the encoder
   * @param interlace {@link #INTERLACE_ADAM7}; any other value means none
   * @throws pixCraftException before anything is written, for a dead handle, an unsuitable stream or image (rows that
   *     partly overlap make it so), or a bad bit depth or compression level; or at any point when memory runs out
   */
  public static native void encode(Object out, Object image, int handle, int interlace);

  /**
   * Sets how much data each IDAT chunk but the last carries; 65524 bytes at first.
   *
   * @param handle the encoder
   * @param size at least 1
   * @return 0, or 1 when the value is refused and the old one kept
   */
  public static native int setIDATSize(int handle, int size);

  /**
   * Sets zlib's level of effort. A level out of range is taken here and fails the encode.
   *
   * @param handle the encoder
   * @param level 0 (none) to 9 (most), or -1 for zlib's default
   * @return 0, or 1 for a dead handle
   */
  public static native int setCompressionLevel(int handle, int level);

  /**
   * Sets zlib's strategy.
   *
   * @param handle the encoder
   * @param strategy one of the {@code STRATEGY_} codes
   * @return 0, or 1 when the value is refused and the old one kept
   */
  public static native int setStrategy(int handle, int strategy);

  /**
   * Sets the bits in a sample of the file. Samples are never rescaled. A depth other than that of the image's type is
   * only for an image of {@link Image#TYPE_U8} with one channel whose rows hold 1-, 2- or 4-bit samples <em>already
   * packed</em>, the first in the top bits, as the decoder gives them with unrolling off. Its {@code width} still
   * counts pixels; its rows need be no longer than their samples.
   *
   * @param handle the encoder
   * @param depth 1, 2, 4, 8 or 16; or 0, as at first, for that of the image's type
   * @return 0, or 1 when the value is refused and the old one kept
   */
  public static native int setBitDepth(int handle, int depth);

  /**
   * Adds PLTE.
   *
   * @param handle the encoder
   * @param rgb red, green and blue of each entry
   * @param count entries
   */
  public static native void setPalette(int handle, byte[] rgb, int count);

  /**
   * Adds tRNS for an image with a palette. For a grey or RGB image the bytes would be taken for a colour, and the
   * encode fails if they are too few for one.
   *
   * @param handle the encoder
   * @param alphas the alpha of each of the first palette entries
   * @param count entries
   */
  public static native void setTransparencyPlt(int handle, byte[] alphas, int count);

  /**
   * Adds tRNS for a grey or RGB image: the one colour that is transparent. An image with an alpha channel gets no such
   * chunk; one with a palette needs {@link #setTransparencyPlt} instead.
   *
   * @param handle the encoder
   * @param red red, or the grey level
   * @param green green; unused for grey
   * @param blue blue; unused for grey
   * @return 0, or 1 for a dead handle or a lack of memory
   */
  public static native int setTransparency(int handle, int red, int green, int blue);

  /**
   * Adds bKGD.
   *
   * @param handle the encoder
   * @param red red, or the grey level, or the palette index
   * @param green green; used for RGB and RGBA only
   * @param blue blue; used for RGB and RGBA only
   * @return 0, or 1 for a dead handle or a lack of memory
   */
  public static native int setBackground(int handle, int red, int green, int blue);

  /**
   * Adds hIST.
   *
   * @param handle the encoder
   * @param frequencies the unsigned frequency of each palette entry
   * @param count entries
   */
  public static native void setHistogram(int handle, short[] frequencies, int count);

  /**
   * Adds sPLT. Raises {@link pixCraftException} also for another depth, or for a part of an entry.
   *
   * @param handle the encoder
   * @param name in Latin-1
   * @param depth 8 or 16
   * @param entries red, green, blue and alpha at that depth and a 16-bit frequency for each, high bytes first
   * @param length the bytes of the entries: a multiple of 6 for depth 8, of 10 for depth 16
   */
  public static native void setSuggestedPalette(int handle, byte[] name, int depth, byte[] entries, int length);

  /**
   * Adds sBIT, with one value for each channel, or three for a palette.
   *
   * @param handle the encoder
   * @param s0 the significant bits of the first channel
   * @param s1 of the second
   * @param s2 of the third
   * @param s3 of the fourth
   * @return 0, or 1 for a dead handle or a lack of memory
   */
  public static native int setSignificantBits(int handle, int s0, int s1, int s2, int s3);

  /**
   * Adds gAMA.
   *
   * @param handle the encoder
   * @param gamma the gamma times 100000
   * @return 0, or 1 for a dead handle or a lack of memory
   */
  public static native int setImageGamma(int handle, int gamma);

  /**
   * Adds cHRM. Each coordinate is given times 100000.
   *
   * @param handle the encoder
   * @param whiteX x of the white point
   * @param whiteY y of the white point
   * @param redX x of red
   * @param redY y of red
   * @param greenX x of green
   * @param greenY y of green
   * @param blueX x of blue
   * @param blueY y of blue
   * @return 0, or 1 for a dead handle or a lack of memory
   */
  public static native int setPrimaryChromaticities(int handle, int whiteX, int whiteY, int redX, int redY, int greenX,
      int greenY, int blueX, int blueY);

  /**
   * Adds sRGB.
   *
   * @param handle the encoder
   * @param intent 0 perceptual, 1 relative colorimetric, 2 saturation, 3 absolute colorimetric
   * @return 0, or 1 for a dead handle or a lack of memory
   */
  public static native int setStandardRGB(int handle, int intent);

  /**
   * Adds iCCP.
   *
   * @param handle the encoder
   * @param name in Latin-1
   * @param profile not yet compressed
   * @param length the bytes of the profile
   */
  public static native void setEmbeddedICCProfile(int handle, byte[] name, byte[] profile, int length);

  /**
   * Adds pHYs.
   *
   * @param handle the encoder
   * @param x pixels per unit across
   * @param y pixels per unit down
   * @param unit 0 unknown, 1 metre
   * @return 0, or 1 for a dead handle or a lack of memory
   */
  public static native int setPhysicalPixelDimensions(int handle, int x, int y, int unit);

  /**
   * Adds tEXt.
   *
   * @param handle the encoder
   * @param keyword in Latin-1
   * @param text in Latin-1
   */
  public static native void setTextualData(int handle, byte[] keyword, byte[] text);

  /**
   * Adds zTXt.
   *
   * @param handle the encoder
   * @param keyword in Latin-1
   * @param text in Latin-1, not yet compressed
   */
  public static native void setCompressedTextualData(int handle, byte[] keyword, byte[] text);

  /**
   * Adds iTXt.
   *
   * @param handle the encoder
   * @param keyword in Latin-1
   * @param compressed 1 to have the text compressed, 0 not to
   * @param language a language tag, which may be empty
   * @param translatedKeyword in UTF-8
   * @param text in UTF-8, not yet compressed
   */
  public static native void setUnicodeTextualData(int handle, byte[] keyword, int compressed, byte[] language,
      byte[] translatedKeyword, byte[] text);

  /**
   * Adds tIME, which is in universal time.
   *
   * @param handle the encoder
   * @param year in full
   * @param month 1 to 12
   * @param day 1 to 31
   * @param hour 0 to 23
   * @param minute 0 to 59
   * @param second 0 to 60
   * @return 0, or 1 for a dead handle or a lack of memory
   */
  public static native int setLastModificationTime(int handle, int year, int month, int day, int hour, int minute,
      int second);

  /**
   * Adds a chunk of any type. Raises {@link pixCraftException} also for another location.
   *
   * @param handle the encoder
   * @param type the four letters, the first in the most significant byte
   * @param data the chunk's data
   * @param length its bytes
   * @param location {@link #BEFORE_IMAGE_DATA} or {@link #AFTER_IMAGE_DATA}
   */
  public static native void setUserData(int handle, int type, byte[] data, int length, int location);
}
