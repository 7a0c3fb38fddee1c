package com.dax.pixcraft.codec.jp2k;

/**
 * The coding parameters that all components of a tile share. The codec reads these fields by name, so an object of
 * any other class that has them serves as well.
 */
public class Params {
  /** A {@link #wavemode}: the 9/7 wavelet and the irreversible component transform. */
  public static final int IRREVERSIBLE = 0;
  /** A {@link #wavemode}: the 5/3 wavelet and the reversible component transform, which can be lossless. */
  public static final int REVERSIBLE = 1;

  /** A bit of {@link #cstyle}: precinct sizes are given. */
  public static final int STYLE_PRECINCTS = 1;
  /** A bit of {@link #cstyle}: an SOP marker segment starts each packet. */
  public static final int STYLE_SOP = 2;
  /** A bit of {@link #cstyle}: an EPH marker ends each packet header. */
  public static final int STYLE_EPH = 4;

  /** Packets by layer, resolution, component, position. */
  public static final int ORDER_LRCP = 0;
  /** Packets by resolution, layer, component, position. */
  public static final int ORDER_RLCP = 1;
  /** Packets by resolution, position, component, layer. */
  public static final int ORDER_RPCL = 2;
  /** Packets by position, component, resolution, layer. */
  public static final int ORDER_PCRL = 3;
  /** Packets by component, position, resolution, layer. */
  public static final int ORDER_CPRL = 4;

  /** Not 0 when the first three components are transformed together. */
  public int enablemct;
  /** {@link #IRREVERSIBLE} or {@link #REVERSIBLE}. */
  public int wavemode;
  /** The {@code STYLE_} bits. */
  public int cstyle;
  /** One of the {@code ORDER_} codes. */
  public int prgorder;
  /** For an encoder, the rates of all quality layers but the last, or null. A decoder leaves it alone. */
  public double[] ilrates;

  /** Makes parameters that are all 0 or null, for a codec's getter to fill in. */
  public Params() {}
}
