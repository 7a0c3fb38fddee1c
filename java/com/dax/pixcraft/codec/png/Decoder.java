package com.dax.pixcraft.codec.png;

import com.dax.pixcraft.pxcr.Image;
import com.dax.pixcraft.pxcr.NativeLibrary;
import com.dax.pixcraft.pxcr.pixCraftException;

/**
 * Decodes PNG files of every colour type and bit depth, interlaced or not.
 *
 * <pre>{@code
 * int handle = Decoder.decode_init(in);
 * try {
 *   int[] info = new int[Decoder.INFO_LENGTH];
 *   Decoder.createImage(handle, info);
 *   if (Decoder.decode(handle) == 0) throw new IOException("not a sound PNG file");
 *   int type = info[0], channels = info[1], width = info[2], height = info[3];
 *   int stride = type == Image.TYPE_U16 ? info[4] / 2 : info[4];
 *   Object data = type == Image.TYPE_U16 ? new short[height * stride] : new byte[height * stride];
 *   Decoder.SetData(new Image(type, channels, width, height, stride, data), handle);
 *   byte[] palette = Decoder.getPalette(handle);
 * } finally {
 *   Decoder.decode_free(handle);
 * }
 * }</pre>
 *
 * <p>Samples come as the file holds them: the palette, gamma and transparency are reported, never applied.
 *
 * <h2>What is refused</h2>
 *
 * <p>Beyond damaged or cut data, the decode fails for a wrong CRC in any chunk; for image data that does not end
 * with the last row; for a second PLTE, cHRM, iCCP, sRGB, sBIT, pHYs, hIST, bKGD, tRNS or tIME; for cHRM, iCCP or
 * sBIT after PLTE; and for a gamma of 0, or one outside 45000 to 46000 after sRGB. A chunk that belongs before the
 * image data but follows it ends the reading there, with success.
 *
 * <h2>The getters share one cursor</h2>
 *
 * <p>Chunks are there once {@link #decode} has succeeded. Every getter searches onward from the chunk that was found
 * last, whichever getter found it. {@link #getTextualData}, {@link #getSuggestedPalette} and {@link #getUserData}
 * leave the cursor on what they return, so that successive calls give successive chunks; when they return null, the
 * cursor is back at the start. All the other getters put it back every time. So <em>run each of those three until it
 * returns null before calling another getter</em>: the other would miss a chunk that lies before the cursor, and would
 * make the iteration start over.
 *
 * <p>A getter answers null, or -1, when there is no such chunk, when the chunk is too short for the numbers asked of
 * it, and when the header or the decode has failed.
 */
public final class Decoder {
  /** The length of the array that {@link #createImage} fills. */
  public static final int INFO_LENGTH = 5;

  /** For {@link #getTextualData}: tEXt. */
  public static final int TEXT_PLAIN = 0;
  /** For {@link #getTextualData}: zTXt. */
  public static final int TEXT_COMPRESSED = 1;
  /** For {@link #getTextualData}: iTXt. */
  public static final int TEXT_UNICODE = 2;

  static {
    NativeLibrary.load();
  }

  private Decoder() {}

  /**
   * Starts a decoder and reads the file's signature and header. A bad header still gives a handle, which must be
   * freed; {@link #getBitDepth} tells.
   *
   * @param in an object with a method {@code int read(byte[], int, int)}
   * @return the handle; 0 for a null or unsuitable stream, or when memory runs out
   */
  public static native int decode_init(Object in);

  /**
   * Chooses how 2- and 4-bit samples are delivered. Unrolled, which is the default, each has a byte: grey levels
   * stretched to 0..255, palette indices as they are. Otherwise they stay packed, the first in the top bits. Call this
   * before {@link #createImage} and {@link #decode}: an image that was made for packed rows cannot take unrolled ones,
   * and the decoder then fails as for a bad file.
   *
   * @param handle the decoder
   * @param on 0 to keep the samples packed
   * @return 0, or 1 when there is no valid header
   */
  public static native int setUnroll(int handle, int on);

  /**
   * Reports the bits in a sample of the file.
   *
   * @param handle the decoder
   * @return 1, 2, 4, 8 or 16; -1 when the header or the decode has failed
   */
  public static native int getBitDepth(int handle);

  /**
   * Makes the decoder's own image and reports its layout. The type is {@link Image#TYPE_BIT} for a depth of 1, {@link
   * Image#TYPE_U16} for 16 and {@link Image#TYPE_U8} otherwise. The channels are grey or palette index; grey, alpha;
   * red, green, blue; or those and alpha.
   *
   * @param handle the decoder
   * @param info receives type, channels, width, height and the stride <em>in bytes</em>. Channels is -1 when the
   *     header or the decode has failed, or the image is too large.
   * @throws pixCraftException for a dead handle, or an array shorter than {@link #INFO_LENGTH}
   */
  public static native void createImage(int handle, int[] info);

  /**
   * Decodes the rest of the file into the decoder's image, reading nothing beyond its last chunk. After a failure,
   * which a second call is too, neither samples nor chunks are to be had.
   *
   * @param handle the decoder
   * @return 1 for success, 0 for failure
   */
  public static native int decode(int handle);

  /**
   * Copies the decoder's image, height times stride bytes, into an array. The rows arrive at the stride that {@link
   * #createImage} reported: of {@code image} only {@code type}, {@code data} and {@code offset} count. Before {@link
   * #decode} the samples are all 0.
   *
   * @param image an {@link Image} or an object with the same fields
   * @param handle the decoder
   * @return 1 for success; 0 when the header or the decode has failed, or the array is too short
   * @throws pixCraftException if {@code image} is null or its array is not the kind that its type calls for
   */
  public static native int SetData(Object image, int handle);

  /**
   * Reports PLTE.
   *
   * @param handle the decoder
   * @return red, green and blue of each entry, or null
   */
  public static native byte[] getPalette(int handle);

  /**
   * Reports hIST.
   *
   * @param handle the decoder
   * @return the unsigned frequency of each palette entry, or null
   */
  public static native short[] getHistogram(int handle);

  /**
   * Reports tRNS. A grey level is at the file's bit depth, also when the samples are unrolled.
   *
   * @param handle the decoder
   * @return the alpha of each of the first palette entries; or the one transparent grey level; or red, green and blue
   *     of the transparent colour; or null, as always for an image with an alpha channel
   */
  public static native int[] getTransparency(int handle);

  /**
   * Reports bKGD. A grey level is at the file's bit depth, also when the samples are unrolled.
   *
   * @param handle the decoder
   * @return a palette index; or a grey level; or red, green and blue; or null
   */
  public static native int[] getBackground(int handle);

  /**
   * Reports cHRM.
   *
   * @param handle the decoder
   * @return x and y of white, red, green and blue, each times 100000, or null
   */
  public static native int[] getChromaticities(int handle);

  /**
   * Reports pHYs.
   *
   * @param handle the decoder
   * @return pixels per unit across, pixels per unit down, and the unit (0 unknown, 1 metre), or null
   */
  public static native int[] getPhysPixelDimensions(int handle);

  /**
   * Reports gAMA.
   *
   * @param handle the decoder
   * @return the gamma times 100000, or -1
   */
  public static native int getImageGamma(int handle);

  /**
   * Reports sRGB.
   *
   * @param handle the decoder
   * @return the rendering intent, or -1
   */
  public static native int getStandardRGB(int handle);

  /**
   * Reports sBIT.
   *
   * @param handle the decoder
   * @return the significant bits of each channel, or of the palette's three, or null
   */
  public static native byte[] getSignificantBits(int handle);

  /**
   * Reports the next sPLT.
   *
   * @param handle the decoder
   * @return the name, a 0, the sample depth and the entries as in the file; null after the last
   */
  public static native byte[] getSuggestedPalette(int handle);

  /**
   * Reports the next chunk of a type that has no getter of its own. Unknown critical chunks are among them.
   *
   * @param handle the decoder
   * @param type receives the chunk's type in element 0, its first letter in the most significant byte
   * @return the chunk's data; null after the last
   * @throws pixCraftException if {@code type} is null or empty
   */
  public static native byte[] getUserData(int handle, int[] type);

  /**
   * Reports the next text of one kind, laid out as in the file but never compressed. Each starts with its keyword and
   * a 0. In tEXt the text follows; in zTXt a method byte and the text; in iTXt a compression flag, a method byte, the
   * language, a 0, the translated keyword, a 0 and the text.
   *
   * @param handle the decoder
   * @param kind one of the {@code TEXT_} codes; any other gives null and leaves the cursor alone
   * @return the chunk's data; null after the last
   */
  public static native byte[] getTextualData(int handle, int kind);

  /**
   * Reports iCCP.
   *
   * @param handle the decoder
   * @return the name, a 0, a method byte and the inflated profile, or null
   */
  public static native byte[] getEmbeddedICCProfile(int handle);

  /**
   * Reports tIME.
   *
   * @param handle the decoder
   * @return the year in two bytes, high one first, then month, day, hour, minute and second, or null
   */
  public static native byte[] getLastModificationTime(int handle);

  /**
   * Frees the decoder, its image and its chunks.
   *
   * @param handle the decoder
   */
  public static native void decode_free(int handle);
}
