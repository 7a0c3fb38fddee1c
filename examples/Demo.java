package examples;

import com.dax.pixcraft.codec.jpeg.Encoder;
import com.dax.pixcraft.codec.vazu.Util;
import com.dax.pixcraft.pxcr.Image;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.util.BitSet;

/** Takes one picture through every format and back, and prints size, time and error for each. */
public final class Demo {
  private static final int WIDTH = 1600, HEIGHT = 1200;

  /** A stream as the codecs want it: any object with these methods will do. */
  private record MemoryFile(ByteBuffer buffer) {
    public int read(byte[] bytes, int offset, int count) {
      int delivered = Math.min(count, buffer.remaining());
      buffer.get(bytes, offset, delivered);
      return delivered > 0 ? delivered : -1;
    }

    public void write(byte[] bytes, int offset, int count) {
      buffer.put(bytes, offset, count);
    }

    public void seek(long position) {
      buffer.position((int) Math.min(position, buffer.limit()));
    }
  }

  public static void main(String[] args) throws IOException {
    Image picture = paint();
    System.out.printf("%nA picture of %d x %d pixels, %,d bytes%n%n", WIDTH, HEIGHT, picture.stride * HEIGHT);
    System.out.printf("%-20s %10s %10s %10s   %s%n", "format", "bytes", "encode ms", "decode ms", "error");
    roundTrip("JPEG, quality 85", new Jpeg(Encoder.MODE_DCT, 85), picture);
    roundTrip("JPEG, lossless", new Jpeg(Encoder.MODE_LOSSLESS, 100), picture);
    roundTrip("JPEG-LS", new Jpeg(Encoder.MODE_LS, 100), picture);
    roundTrip("JPEG 2000, 20:1", new Jpeg2000(1 / 20.0), picture);
    roundTrip("JPEG 2000, lossless", new Jpeg2000(0), picture);
    roundTrip("PNG", new Png(), picture);
    roundTrip("G3 fax, 1 bit", new Fax(3, WIDTH, HEIGHT), threshold(picture));
    roundTrip("G4 fax, 1 bit", new Fax(4, WIDTH, HEIGHT), threshold(picture));
  }

  /** Ripples, computed as three planes of floats that Util.Reformat clamps and interleaves. */
  private static Image paint() {
    float[][] planes = new float[3][WIDTH * HEIGHT];
    for (int i = 0; i < WIDTH * HEIGHT; i++) {
      double x = i % WIDTH, y = i / WIDTH;
      double ripple = Math.sin(Math.hypot(x - 500, y - 400) / 9) + Math.sin(Math.hypot(x - 1200, y - 900) / 14);
      for (int c = 0; c < 3; c++) planes[c][i] = (float) (128 + 45 * ripple + 60 * Math.sin((x + y) / 400 + 2 * c));
    }
    byte[] rgb = new byte[3 * WIDTH * HEIGHT];
    Util.Reformat(new Object[] {rgb, rgb, rgb}, planes, 3, WIDTH, HEIGHT, Image.TYPE_U8, new int[] {0, 1, 2},
        3 * WIDTH, 3, Image.TYPE_F32, new int[3], WIDTH, 1);
    return new Image(Image.TYPE_U8, 3, WIDTH, HEIGHT, 3 * WIDTH, rgb);
  }

  /** Black where the picture has little green. */
  private static byte[] threshold(Image picture) {
    byte[] rgb = (byte[]) picture.data, raster = new byte[WIDTH / 8 * HEIGHT];
    for (int i = 0; i < WIDTH * HEIGHT; i++) {
      if ((rgb[3 * i + 1] & 0xFF) < 128) raster[i / 8] |= (byte) (0x80 >> i % 8);
    }
    return raster;
  }

  private static void roundTrip(String name, Format format, Image picture) throws IOException {
    ByteBuffer file = ByteBuffer.allocate(2 * picture.stride * HEIGHT);
    long start = System.nanoTime();
    format.write(picture, new MemoryFile(file));
    long encoded = System.nanoTime();
    Image back = format.read(new MemoryFile(file.flip()));
    long decoded = System.nanoTime();
    print(name, file.limit(), encoded - start, decoded - encoded, error(picture, back));
  }

  private static void roundTrip(String name, Fax fax, byte[] raster) throws IOException {
    long start = System.nanoTime();
    byte[] page = fax.encode(raster);
    long encoded = System.nanoTime();
    byte[] back = fax.decode(page);
    long decoded = System.nanoTime();
    BitSet wrong = BitSet.valueOf(raster);
    wrong.xor(BitSet.valueOf(back));
    print(name, page.length, encoded - start, decoded - encoded,
        wrong.isEmpty() ? "none" : wrong.cardinality() + " pixels");
  }

  private static String error(Image a, Image b) {
    byte[] first = (byte[]) a.data, second = (byte[]) b.data;
    double squares = 0;
    for (int y = 0; y < HEIGHT; y++) {
      for (int i = 0; i < 3 * WIDTH; i++) {
        squares += Math.pow((first[y * a.stride + i] & 0xFF) - (second[y * b.stride + i] & 0xFF), 2);
      }
    }
    if (squares == 0) return "none";
    return String.format("PSNR %.1f dB", 10 * Math.log10(255.0 * 255 * first.length / squares));
  }

  private static void print(String name, int bytes, long encodeNanos, long decodeNanos, String error) {
    System.out.printf("%-20s %,10d %10.1f %10.1f   %s%n", name, bytes, encodeNanos / 1e6, decodeNanos / 1e6, error);
  }
}
