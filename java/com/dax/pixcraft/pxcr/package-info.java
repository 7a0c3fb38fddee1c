/**
 * What all the codecs share: the image object, the exception and the loading of the native library.
 *
 * <h2>Handles</h2>
 *
 * <p>An init method returns a handle, a positive {@code int}, or 0 when it made nothing. The handle lives until
 * its free method; the garbage collector does not release it. A handle that is 0, made up, already freed or of
 * another class gives a method's failure value, or {@link com.dax.pixcraft.pxcr.pixCraftException} where the
 * method returns nothing; a free method ignores it. Up to 262,144 handles can be alive at once.
 *
 * <p>Different handles may be used on different threads at once. One handle serves one call at a time: a second
 * call meanwhile, from another thread or from the handle's own stream, fails as if the handle were dead, and a
 * free takes effect when the running call returns.
 *
 * <h2>Streams</h2>
 *
 * <p>A stream is any object with the methods that the codec needs: {@code int read(byte[], int, int)} for input,
 * {@code void write(byte[], int, int)} for output, and for JPEG 2000 also {@code void seek(long)}. They are called
 * on the caller's thread, for at most 4096 bytes at a time. A read may deliver less than was asked; a result of 0
 * or less, or of more than was asked, ends the data. An exception thrown by the stream stops the codec and reaches
 * the caller as it is. The library never closes a stream.
 */
package com.dax.pixcraft.pxcr;
