package com.dax.pixcraft;

import static com.dax.pixcraft.codec.g3fax.Encoder.G3FAXEncoderFini;
import static com.dax.pixcraft.codec.g3fax.Encoder.G3FAXEncoderInit;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.dax.pixcraft.codec.jpeg.Encoder;
import com.dax.pixcraft.codec.vazu.Util;
import com.dax.pixcraft.pxcr.Image;
import com.dax.pixcraft.pxcr.pixCraftException;
import com.dax.pixcraft.testing.MemoryStream;
import com.dax.pixcraft.testing.Pictures;
import com.dax.pixcraft.testing.WatchedHeap;
import examples.Fax;
import examples.Format;
import examples.Jpeg;
import examples.Jpeg2000;
import examples.Png;
import java.io.IOException;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Random;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.function.Supplier;
import java.util.stream.IntStream;
import org.junit.jupiter.api.Test;

/** All the codecs together, as a server uses them: from many threads, for a long time, and with things going wrong. */
class EnduranceTest {
  private static final int HANDLE_LIMIT = 262_144;
  private static final Image PICTURE = Pictures.noise(3, 40, 24);

  /** Encodes and decodes, and returns the file and the samples. */
  private interface RoundTrip {
    byte[][] run(Supplier<MemoryStream> streams, Damage damage) throws IOException;
  }

  private interface Damage {
    byte[] to(byte[] file);
  }

  private static final List<RoundTrip> TRIPS = List.of(through(new Jpeg(Encoder.MODE_DCT, 80)),
      through(new Jpeg(Encoder.MODE_LOSSLESS, 100)), through(new Jpeg(Encoder.MODE_LS, 100)), through(new Jpeg2000(0)),
      through(new Jpeg2000(0.3)), through(new Png()), through(new Fax(3, 960, 24)), through(new Fax(4, 960, 24)));

  private static RoundTrip through(Format format) {
    return (streams, damage) -> {
      MemoryStream out = streams.get(), in = streams.get();
      format.write(PICTURE, out);
      in.load(damage.to(out.toByteArray()));
      return new byte[][] {out.toByteArray(), Pictures.samples(format.read(in))};
    };
  }

  private static RoundTrip through(Fax fax) {
    return (streams, damage) -> {
      byte[] page = fax.encode(Pictures.samples(PICTURE));
      return new byte[][] {page, fax.decode(damage.to(page))};
    };
  }

  /** Null if the trip fails in one of the ways that it may. */
  private static byte[][] attempt(RoundTrip trip, Supplier<MemoryStream> streams, Damage damage) {
    try {
      return trip.run(streams, damage);
    } catch (IOException | pixCraftException failure) {
      return null;
    }
  }

  private static byte[][] undisturbed(RoundTrip trip) {
    return attempt(trip, MemoryStream::new, file -> file);
  }

  @Test
  void eightThreadsGetTheResultsOfOne() throws Exception {
    List<byte[][]> expected = TRIPS.stream().map(EnduranceTest::undisturbed).toList();
    expected.forEach(result -> assertNotNull(result));
    Callable<Void> worker = () -> {
      new Random().ints(300, 0, TRIPS.size()).forEach(i -> assertArrayEquals(expected.get(i), undisturbed(TRIPS.get(i))));
      return null;
    };
    ExecutorService pool = Executors.newFixedThreadPool(8);
    try {
      for (Future<Void> outcome : pool.invokeAll(Collections.nCopies(8, worker))) outcome.get();
    } finally {
      pool.shutdown();
    }
  }

  @Test
  void aFailedAllocationGivesAFailureOrTheRightResult() {
    for (RoundTrip trip : TRIPS) {
      byte[][] expected = undisturbed(trip);
      long allocations = WatchedHeap.runWithoutLeak(() -> assertNotNull(undisturbed(trip)), WatchedHeap.NONE);
      assertTrue(allocations > 0);
      for (long failing = 0; failing < allocations; failing++) {
        String which = "trip " + TRIPS.indexOf(trip) + ", allocation " + failing;
        WatchedHeap.runWithoutLeak(() -> {
          byte[][] result = undisturbed(trip);
          if (result != null) assertArrayEquals(expected, result, which);
        }, failing);
      }
    }
  }

  /** Util's one allocation: the copy that lets a band be rewritten within its own array. */
  @Test
  void aReformatWithinOneArrayWithoutMemoryRaisesAndWritesNothing() {
    short[] samples = {0, 1, 2, 3, 4};
    Object[] band = {samples};
    Runnable mirror = () -> Util.Reformat(band, band, 1, 4, 1, Image.TYPE_S16, new int[] {1}, 0, 1, Image.TYPE_S16,
        new int[] {4}, 0, -1);
    WatchedHeap.runWithoutLeak(() -> assertThrows(pixCraftException.class, mirror::run), 0);
    assertArrayEquals(new short[] {0, 1, 2, 3, 4}, samples);
    assertEquals(1, WatchedHeap.runWithoutLeak(mirror, WatchedHeap.NONE));
    assertArrayEquals(new short[] {0, 4, 3, 2, 1}, samples);
  }

  @Test
  void thousandsOfJobsLeaveNothingBehind() {
    int jobs = 8000;
    long heapBefore = liveJavaBytes();
    Random random = new Random(1);
    Supplier<MemoryStream> unreliable = () -> {
      MemoryStream stream = new MemoryStream();
      stream.failingCall = random.nextInt(40);
      return stream;
    };
    Damage sometimesCut = file -> Arrays.copyOf(file, Math.min(file.length, random.nextInt(3 * file.length)));

    WatchedHeap.runWithoutLeak(() -> {
      long failed = IntStream.range(0, jobs)
          .filter(job -> attempt(TRIPS.get(job % TRIPS.size()), unreliable, sometimesCut) == null).count();
      assertTrue(failed > jobs / 10 && failed < jobs * 9 / 10, failed + " jobs failed");
    }, WatchedHeap.NONE);

    // Each global reference that is left keeps a stream or its buffer, some kilobytes, from the collector.
    long growth = liveJavaBytes() - heapBefore;
    assertTrue(growth < 1 << 19, growth + " more bytes are alive");
    assertEquals(HANDLE_LIMIT, vacantHandles());
  }

  private static long liveJavaBytes() {
    System.gc();
    return Runtime.getRuntime().totalMemory() - Runtime.getRuntime().freeMemory();
  }

  private static int vacantHandles() {
    int[] handles = IntStream.generate(() -> G3FAXEncoderInit(1, 1, 1, 0)).takeWhile(handle -> handle != 0).toArray();
    for (int handle : handles) G3FAXEncoderFini(handle, null, 0);
    return handles.length;
  }
}
