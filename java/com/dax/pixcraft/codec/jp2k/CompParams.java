package com.dax.pixcraft.codec.jp2k;

/**
 * The coding parameters of one component. The codec reads these fields by name, so an object of any other class that
 * has them serves as well. It keeps the low 16 bits of the precinct exponents and the low 8 of all other fields.
 */
public class CompParams {
  /** The bit of {@link #depth} that marks signed samples. */
  public static final int DEPTH_SIGNED = 0x80;
  /** As an encoder's {@link #depth}: take precision and sign from the type of the image. */
  public static final int DEPTH_FROM_IMAGE = 255;

  /** A bit of {@link #cbstyle}: the lower bit-planes bypass the arithmetic coder. */
  public static final int BLOCK_BYPASS = 0x01;
  /** A bit of {@link #cbstyle}: probabilities are reset after each coding pass. */
  public static final int BLOCK_RESET = 0x02;
  /** A bit of {@link #cbstyle}: each coding pass is terminated. */
  public static final int BLOCK_TERMINATE_ALL = 0x04;
  /** A bit of {@link #cbstyle}: contexts are vertically causal. */
  public static final int BLOCK_CAUSAL = 0x08;
  /** A bit of {@link #cbstyle}: termination is predictable. */
  public static final int BLOCK_PREDICTABLE = 0x10;
  /** A bit of {@link #cbstyle}: a segmentation symbol ends each bit-plane. */
  public static final int BLOCK_SEGMENTATION = 0x20;

  /** The bits of a sample less one, plus {@link #DEPTH_SIGNED} for signed samples. */
  public int depth;
  /** The number of wavelet decomposition levels. */
  public int maxlvls;
  /** The width of a code block, as a power of two. */
  public int cbwexpn;
  /** The height of a code block, as a power of two. */
  public int cbhexpn;
  /** The {@code BLOCK_} bits. */
  public int cbstyle;
  /** The width of a precinct as a power of two, at most 15. A decoder reports that of the lowest resolution. */
  public int prcwexpn;
  /** The height of a precinct, likewise. */
  public int prchexpn;
  /** The number of guard bits. */
  public int ngbits;
  /** The horizontal distance between samples on the reference grid. */
  public int xstep;
  /** The vertical distance between samples on the reference grid. */
  public int ystep;

  /** Makes parameters that are all 0, for a codec's getter to fill in. */
  public CompParams() {}
}
