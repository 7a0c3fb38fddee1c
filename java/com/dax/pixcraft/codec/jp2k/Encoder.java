package com.dax.pixcraft.codec.jp2k;

import com.dax.pixcraft.pxcr.Image;
import com.dax.pixcraft.pxcr.NativeLibrary;
import com.dax.pixcraft.pxcr.pixCraftException;

/**
 * Encodes JPEG 2000 as JP2 files; without further settings, losslessly.
 *
 * <pre>{@code
 * int encoder = Encoder.encode_init(out, 0);
 * try {
 *   Params params = new Params();
 *   Encoder.encode_get_params(encoder, params);
 *   params.wavemode = Params.IRREVERSIBLE;
 *   Encoder.encode_params(encoder, params);
 *   Encoder.encode_rate(encoder, 1.0 / 20, 0);
 *   if (Encoder.encode(encoder, new Object[] {image}, 0) != 0) throw new IOException("cannot encode");
 * } finally {
 *   Encoder.encode_free(encoder);
 * }
 * }</pre>
 *
 * <p>An encoder writes one file. The setters store what they are given, and the first {@link #encode} checks it. Size,
 * rate, boxes, and each component's depth and steps are fixed from then on. All other parameters may change between
 * tiles, but the tiles after the first change have no SOP or EPH markers, whatever {@code cstyle} says.
 */
public final class Encoder {
  /** One image holds the whole picture, and its channels are the components. */
  public static final int MODE_COMPOSITE = Decoder.MODE_COMPOSITE;
  /** A mode bit: each component comes from a single-channel image of its own. */
  public static final int MODE_COMPONENT = Decoder.MODE_COMPONENT;
  /** A mode bit: each call encodes one tile, from the top left corner of the images. */
  public static final int MODE_TILE = Decoder.MODE_TILE;

  /** In place of a component's number: the parameters of all components that have none of their own. */
  public static final int DEFAULT_COMPONENT = -1;

  /** In place of a box type: the data replaces all that comes before the code stream. */
  public static final int HEADER_GROUP = 0x7FFFFFFE;
  /** In place of a box type: the data replaces all that comes after the code stream. */
  public static final int TRAILER_GROUP = 0x7FFFFFFF;

  static {
    NativeLibrary.load();
  }

  private Encoder() {}

  /**
   * Names the codec's version.
   *
   * @return module, version, date, platform and binding, separated by colons
   */
  public static native String encode_get_version();

  /**
   * Makes an encoder. Nothing is written yet.
   *
   * @param out an object with {@code void write(byte[], int, int)} and {@code void seek(long)}; the encoder seeks back
   *     to fill in lengths
   * @param base the position in the stream at which the file starts; it can be 2<sup>31</sup> - 1 bytes long
   * @return a handle, or 0 when {@code out} is no such stream or memory runs out
   */
  public static native int encode_init(Object out, long base);

  /**
   * Releases an encoder. Nothing more is written, so an unfinished file stays unfinished. The stream is not closed.
   *
   * @param handle the encoder
   */
  public static native void encode_free(int handle);

  /**
   * Chooses how the picture is divided among images and calls; at first it is {@link #MODE_COMPOSITE}.
   *
   * @param handle the encoder
   * @param mode {@link #MODE_COMPOSITE} or {@link #MODE_COMPONENT}, plus {@link #MODE_TILE} if wanted
   * @return 0, or 1 for a bad handle
   */
  public static native int encode_set_mode(int handle, int mode);

  /**
   * Limits the size of the file, boxes included. The limit is kept whenever the headers fit into it; what is left
   * after them holds the picture, which may be nothing. Irreversible coding without a limit takes the uncompressed
   * size for one, so give a very small picture a generous number of bytes.
   *
   * <p>Only reversible coding without a limit is lossless; under a limit, even a generous one, it need not be. The
   * fixed step sizes of irreversible coding stop it at about 46 dB for 8-bit samples, however many bytes it may take.
   *
   * @param handle the encoder
   * @param rate the fraction of the uncompressed size; above 1, that size for the code stream alone
   * @param bytes the number of bytes, when {@code rate} is not above 0; with neither above 0 there is no limit
   * @return 0, or 1 for a bad handle
   */
  public static native int encode_rate(int handle, double rate, int bytes);

  /**
   * Reports how many layer rates {@link #encode_get_params} will deliver.
   *
   * @param handle the encoder
   * @param params not used
   * @return the number, which is one less than that of the quality layers; -1 for a bad handle
   */
  public static native int encode_get_nilrates(int handle, Object params);

  /**
   * Reports the coding parameters. At first: reversible, the component transform enabled, LRCP order, one layer.
   *
   * @param handle the encoder
   * @param params a {@link Params} to fill, whose {@code ilrates} has room for the rates if there are any
   * @return 0, or 1 for a bad handle or object
   */
  public static native int encode_get_params(int handle, Object params);

  /**
   * Sets the coding parameters. The component transform is used only for exactly three components that are alike.
   * Each of the {@code ilrates}, a fraction of the uncompressed size, ends a quality layer, and one more layer takes
   * the rest; they must increase when cut to multiples of 1/1024. {@link Params#STYLE_PRECINCTS} is ignored, as it
   * follows from the precinct sizes. A later tile can turn irreversible only when the file has a size limit.
   *
   * @param handle the encoder
   * @param params a {@link Params}
   * @return 0, or 1 for a bad handle or object or no memory
   */
  public static native int encode_params(int handle, Object params);

  /**
   * Reports a component's parameters. At first: depth from the image, steps of 1, five levels, code blocks of 64 x 64
   * and style 0, the largest precincts, two guard bits.
   *
   * @param handle the encoder
   * @param params a {@link CompParams} to fill
   * @param component {@link #DEFAULT_COMPONENT}, or a number below the {@code csize} given to {@link #encode_size}
   * @return 0, or 1 for a bad handle, object or number
   */
  public static native int encode_get_comp_params(int handle, Object params, int component);

  /**
   * Sets a component's parameters. Code-block exponents are at least 2 and together at most 12; precinct exponents
   * are 1 to 15, or 0 without levels; there are at most 32 levels and 7 guard bits. Defaults that break these rules
   * fail {@link #encode}. A single component's do not: it uses the defaults instead, and so do those before it.
   *
   * <p>1-bit components get no levels. Irreversible coding has steps for ten levels at most, and for no more than 31
   * less the bits of a sample, so {@link Image#TYPE_S32} usually needs its real depth set. Components under the
   * component transform should have the same number of levels: the standard does not ask for it, but some decoders do.
   *
   * @param handle the encoder
   * @param params a {@link CompParams}
   * @param component {@link #DEFAULT_COMPONENT}, or a number below the {@code csize} given to {@link #encode_size}
   * @return 0, or 1 for a bad handle, object or number, or no memory
   */
  public static native int encode_comp_params(int handle, Object params, int component);

  /**
   * Sets the reference grid, and the number of components, which {@link #MODE_COMPONENT} needs. Fields of 0 are
   * derived: the picture's size from the first image, or with {@link #MODE_TILE} from {@code nxtiles} x
   * {@code nytiles} tiles; the tile size from the picture's and those counts, or with neither size given from the
   * first image. The first tile must touch the picture. There can be 65535 tiles and 16384 components.
   *
   * @param handle the encoder
   * @param size a {@link Size}
   * @return 0, or 1 for a bad handle or object
   */
  public static native int encode_size(int handle, Object size);

  /**
   * Encodes the picture, or one tile, straight from the images' arrays. With {@link #MODE_TILE} the call for the last
   * tile that has samples ends the file, so that tile must come last; the others may come in any order, each once.
   * A tile that fails for its images or parameters may be given again, the last one too.
   *
   * <p>Unless a depth is set, {@link Image#TYPE_S16} has 16 bits with a sign and {@link Image#TYPE_S32} 27 with a
   * sign; the other integer types are unsigned. Every sample must fit its depth, and magnitudes must stay below about
   * 2<sup>24</sup>, or 2<sup>19</sup> for irreversible coding. A picture of extreme contrasts, such as noise in
   * saturated colours, can need a third guard bit.
   *
   * @param handle the encoder
   * @param images one {@link Image}, or with {@link #MODE_COMPONENT} one for each component
   * @param tile with {@link #MODE_TILE}, the tile's number in raster order from 0; otherwise not used
   * @return 0; or 1 when the settings are refused, the images are too few, too small or of a floating-point type, the
   *     samples are too large for their depth or the guard bits, the tile lies outside the grid, the file has ended,
   *     the stream is broken, or memory runs out
   * @throws pixCraftException if an image is null, or its array is not of its type or does not hold it
   */
  public static native int encode(int handle, Object[] images, int tile);

  /**
   * Adds a box to the file. A box of a kind that the encoder would make itself takes its place. The header's boxes go
   * into 'jp2h', 'resc' and 'resd' into a 'res ' box there, and 'ulst' and 'url ' in pairs into 'uinf' boxes; these,
   * and 'jp2i', 'xml ', 'uuid' and unknown types, follow the code stream. Of 'colr', 'xml ', 'uuid', 'uinf' and unknown
   * types there may be several; of the others the last one given counts.
   *
   * @param handle the encoder
   * @param box a {@link Box}, which is copied
   * @return 0; or 1 for a bad handle or object, once {@link #encode} has begun the file, or when memory runs out
   */
  public static native int encode_box(int handle, Object box);
}
