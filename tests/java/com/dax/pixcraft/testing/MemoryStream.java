package com.dax.pixcraft.testing;

import java.io.IOException;
import java.util.Arrays;

/** A seekable stream in memory that can be made to misbehave. */
public class MemoryStream {
  /** What the stream throws when its time has come. */
  public final IOException failure = new IOException("the stream broke");
  /** The most that one read delivers. */
  public int readLimit = Integer.MAX_VALUE;
  /** The number of the call, counted from 0 over reads, writes and seeks, from which on the stream throws. */
  public int failingCall = Integer.MAX_VALUE;
  /** The calls so far. */
  public int calls;

  private byte[] bytes;
  private int length;
  private int position;

  public MemoryStream() {
    this(new byte[0]);
  }

  public MemoryStream(byte[] content) {
    load(content);
  }

  public final void load(byte[] content) {
    bytes = content.clone();
    length = content.length;
  }

  public int read(byte[] buffer, int offset, int count) throws IOException {
    countCall();
    if (position >= length) return -1;
    int delivered = Math.min(Math.min(count, readLimit), length - position);
    System.arraycopy(bytes, position, buffer, offset, delivered);
    position += delivered;
    return delivered;
  }

  public void write(byte[] buffer, int offset, int count) throws IOException {
    countCall();
    if (position + count > bytes.length) bytes = Arrays.copyOf(bytes, 2 * (position + count));
    System.arraycopy(buffer, offset, bytes, position, count);
    position += count;
    length = Math.max(length, position);
  }

  public void seek(long target) throws IOException {
    countCall();
    if (target < 0 || target > Integer.MAX_VALUE) throw new IOException("seek to " + target);
    position = (int) target;
  }

  public byte[] toByteArray() {
    return Arrays.copyOf(bytes, length);
  }

  private void countCall() throws IOException {
    if (calls++ >= failingCall) throw failure;
  }
}
