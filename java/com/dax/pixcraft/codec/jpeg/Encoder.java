package com.dax.pixcraft.codec.jpeg;

import com.dax.pixcraft.pxcr.Image;
import com.dax.pixcraft.pxcr.NativeLibrary;
import com.dax.pixcraft.pxcr.pixCraftException;

/**
 * Encodes images as JPEG or JPEG-LS: one frame of one scan, without restart intervals. Only a JPEG-LS frame of lines
 * longer than 32767 pixels restarts after every line, so that every decoder reads it alike.
 *
 * <pre>{@code
 * int encoder = Encoder.njpeg_encode_init();
 * try {
 *   Encoder.nSetQuality(encoder, 85);
 *   Encoder.njpeg_encode(out, image, encoder);
 * } finally {
 *   Encoder.njpeg_encode_free(encoder);
 * }
 * }</pre>
 *
 * <p><b>Settings last for one encode.</b> After it the encoder is back at its defaults: {@link #MODE_DCT}, quality 75,
 * {@link #RATE_420} and {@link #HUFFMAN_FIXED}.
 */
public final class Encoder {
  static {
    NativeLibrary.load();
  }

  /** A lossy frame: baseline for 8-bit samples, extended sequential with 12 bits for 16-bit samples. */
  public static final int MODE_DCT = Decoder.MODE_DCT;
  /** A lossless frame that predicts each sample from its left neighbour. */
  public static final int MODE_LOSSLESS = Decoder.MODE_LOSSLESS;
  /** A lossless JPEG-LS frame. */
  public static final int MODE_LS = Decoder.MODE_LS;

  /** Chroma at full size. */
  public static final int RATE_444 = Decoder.RATE_444;
  /** Chroma at half the width. */
  public static final int RATE_422 = Decoder.RATE_422;
  /** Chroma at half the width and half the height. */
  public static final int RATE_420 = Decoder.RATE_420;

  /** The same Huffman tables for every image. */
  public static final int HUFFMAN_FIXED = 0;
  /** Huffman tables made for the image: the same pixels in a smaller file. */
  public static final int HUFFMAN_OPTIMISED = 1;

  private Encoder() {}

  /**
   * Makes an encoder, which can encode any number of images in turn.
   *
   * @return the handle, or 0 when memory has run out
   */
  public static native int njpeg_encode_init();

  /**
   * Writes one image as a complete file, without flushing or closing the stream. Then, whether that worked or not, it
   * restores the default settings, unless {@code out} or {@code image} was null.
   *
   * <p>The image has 1, 3 or 4 channels of {@link Image#TYPE_U8}, {@link Image#TYPE_S16} or {@link Image#TYPE_U16}, and
   * at most 65535 pixels each way. A DCT frame clamps 16-bit samples to the range 0 to 4095, and cannot have four
   * channels of them.
   *
   * <p>Three channels are always taken as red, green and blue, whatever the image's format says. Four are read by the
   * format: {@link Image#FORMAT_CMYK}, {@link Image#FORMAT_RGBA}, {@link Image#FORMAT_ARGB} or {@link
   * Image#FORMAT_ABGR}. A DCT frame takes any other format as ABGR, and the lossless modes keep its order. JPEG-LS
   * keeps the order of 16-bit channels in every format.
   *
   * @param out an object with {@code void write(byte[], int, int)}, such as an {@code OutputStream}. An exception that
   *     it throws stops the encode and reaches the caller as it is.
   * @param image an {@link Image}
   * @param handle the encoder
   * @throws pixCraftException with nothing written: for a dead handle, an {@code out} that is no stream, an image that
   *     cannot be encoded, a negative depth, or when memory runs out
   */
  public static native void njpeg_encode(Object out, Object image, int handle);

  /**
   * Chooses the kind of frame. A choice cannot be taken back before the encode: {@link #MODE_DCT} changes nothing, and
   * {@link #MODE_LS} holds over {@link #MODE_LOSSLESS}.
   *
   * @param handle the encoder
   * @param mode one of the {@code MODE_} codes
   * @return 0, or 1 for any other value or a dead handle
   */
  public static native int nSetMode(int handle, int mode);

  /**
   * Sets how finely a DCT frame is quantised. 50 gives the example tables of the JPEG standard. No divisor exceeds 127,
   * so the lowest qualities are less coarse than other encoders make them.
   *
   * @param handle the encoder
   * @param quality from 1 to 95; a value beyond either end acts as that end
   * @return 0, or 1 for a dead handle
   */
  public static native int nSetQuality(int handle, int quality);

  /**
   * Chooses the chroma sampling of a DCT frame of three channels. All other frames are coded at full size.
   *
   * @param handle the encoder
   * @param rate one of the {@code RATE_} codes
   * @return 0; or 1 for any other value, after {@link #MODE_LOSSLESS} was chosen, or for a dead handle
   */
  public static native int nSetRate(int handle, int rate);

  /**
   * Sets the precision of a lossless or JPEG-LS frame. Higher bits of the samples are dropped, not scaled.
   *
   * @param handle the encoder
   * @param depth from 2 to 16, or 0 for all 8 or 16 bits of the samples. 1 acts as 2 and more than 16 as 16; a negative
   *     depth makes the encode fail.
   * @return 0, or 1 for a dead handle
   */
  public static native int nSetDepth(int handle, int depth);

  /**
   * Chooses the Huffman tables of a DCT or lossless frame. Optimising takes a second pass over the image.
   *
   * @param handle the encoder
   * @param value {@link #HUFFMAN_OPTIMISED}; any other value gives the fixed tables
   * @return 0, or 1 for a dead handle
   */
  public static native int nSetHuffman(int handle, int value);

  /**
   * Does exactly what {@link #nSetRate} does. Despite its name it does <em>not</em> choose the lossless predictor,
   * which stays the left neighbour. It is kept so for the callers that depend on it.
   *
   * @param handle the encoder
   * @param value one of the {@code RATE_} codes
   * @return as {@link #nSetRate}
   */
  public static native int nSetPredictor(int handle, int value);

  /**
   * Does exactly what {@link #nSetRate} does, despite its name. It is kept so for the callers that depend on it.
   *
   * @param handle the encoder
   * @param value one of the {@code RATE_} codes
   * @return as {@link #nSetRate}
   */
  public static native int nSetStream(int handle, int value);

  /**
   * Does nothing, whatever the value. It is kept so for the callers that depend on it.
   *
   * @param handle the encoder
   * @param value ignored
   * @throws pixCraftException for a dead handle
   */
  public static native void nSetExtend(int handle, int value);

  /**
   * Releases the encoder.
   *
   * @param handle the encoder; a dead handle is ignored
   */
  public static native void njpeg_encode_free(int handle);
}
