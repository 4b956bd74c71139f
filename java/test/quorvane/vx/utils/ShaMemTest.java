package quorvane.vx.utils;

import static org.junit.jupiter.api.Assertions.*;

import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

// The shared-memory natives against real System V segments.
class ShaMemTest {
    static tarnwick t;
    Segments segs;

    @BeforeAll
    static void load() {
        System.load(System.getProperty("tarnwick.library"));
        t = new tarnwick();
    }

    @BeforeEach
    void fresh() {
        segs = new Segments();
        tarnwick.hid = -7;
        tarnwick.hidtmp = -7;
    }

    @AfterEach
    void cleanUp() {
        segs.removeAll();
    }

    static String k(int key) {
        return Integer.toString(key);
    }

    int create(int key, long size, String value) {
        assertEquals("0", t.ShaMemCreate(k(key), size, value));
        return (int) tarnwick.hid;
    }

    @Test
    void createThenRead() {
        int key = segs.newKey();
        assertEquals("0", t.ShaMemCreate(k(key), 64, "hello è €"));
        Segments.Row row = Segments.find(key);
        assertNotNull(row);
        assertEquals(row.id(), tarnwick.hid);
        assertEquals(0600, row.mode() & 0777);
        assertEquals(64, row.size());
        for (long size : new long[] {64, 10, 0})
            assertEquals("0hello è €", t.ShaMemRead(k(key), size), "size " + size);
        byte[] bytes = Segments.bytes(key);
        int len = "hello è €".getBytes(StandardCharsets.UTF_8).length;
        for (int i = len; i < 64; i++) assertEquals(0, bytes[i], "byte " + i);
    }

    @Test
    void createOnAnExistingKeyLeavesTheSegment() {
        int key = segs.newKey();
        int id = create(key, 32, "first");
        byte[] before = Segments.bytes(key);
        assertEquals("2", t.ShaMemCreate(k(key), 16, "second"));
        assertEquals("2", t.ShaMemCreate(k(key), 32, "second"));
        assertEquals(id, tarnwick.hid);
        assertArrayEquals(before, Segments.bytes(key));
        assertEquals("0first", t.ShaMemRead(k(key), 32));
    }

    @Test
    void aMissingKeyAnswersFour() {
        int key = segs.newKey();
        assertEquals("4", t.ShaMemRead(k(key), 16));
        assertEquals("4", t.ShaMemWrite(k(key), 16, "x"));
        assertEquals("4", t.ShaMemGetHandle(k(key), 16));
        assertEquals("4", t.ShaMemGet(0, k(key), 16));
        assertEquals("4", t.ShaMemSet(0, k(key), 16, "x"));
        assertEquals(-7, tarnwick.hidtmp);
        assertNull(Segments.find(key), "a lookup made a segment");
    }

    @Test
    void aShorterTextReplacesALongerOne() {
        int key = segs.newKey();
        create(key, 32, "a rather longer text");
        assertEquals("0", t.ShaMemWrite(k(key), 32, "abc"));
        assertEquals("0abc", t.ShaMemRead(k(key), 32));
        byte[] bytes = Segments.bytes(key);
        assertEquals("abc", new String(bytes, 0, 3, StandardCharsets.UTF_8));
        for (int i = 3; i < 32; i++) assertEquals(0, bytes[i], "byte " + i);
    }

    @Test
    void aWriterZeroesExactlyItsSize() {
        int key = segs.newKey();
        segs.make(key, 20, 'A');
        assertEquals("0", t.ShaMemWrite(k(key), 8, "xy"));
        byte[] expected = "xy\0\0\0\0\0\0AAAAAAAAAAAA".getBytes(StandardCharsets.US_ASCII);
        assertArrayEquals(expected, Segments.bytes(key));
    }

    @Test
    void aSizeLargerThanTheSegmentAnswersOne() {
        int key = segs.newKey();
        create(key, 64, "text");
        assertEquals("1", t.ShaMemRead(k(key), 65));
        assertEquals("1", t.ShaMemWrite(k(key), 65, "other"));
        assertEquals("1", t.ShaMemGetHandle(k(key), 65));
        assertEquals("1", t.ShaMemGet(0, k(key), 4096));
        assertEquals("1", t.ShaMemSet(0, k(key), 4096, "other"));
        assertEquals(-7, tarnwick.hidtmp);
        assertEquals("0text", t.ShaMemRead(k(key), 64));
    }

    @Test
    void getAndSetIgnoreTheirHandle() {
        int key = segs.newKey();
        int id = create(key, 48, "start");
        long[] handles = {0, -1, id, id + 1, Long.MIN_VALUE, Long.MAX_VALUE};
        for (long h : handles) {
            String text = "via " + h;
            assertEquals("0", t.ShaMemSet(h, k(key), 48, text), "handle " + h);
            assertEquals("0" + text, t.ShaMemGet(h ^ 0x55, k(key), 48), "handle " + h);
            assertEquals("0" + text, t.ShaMemRead(k(key), 48));
        }
    }

    @Test
    void getHandleWritesTheIdToHidtmp() {
        int key = segs.newKey();
        int id = create(key, 16, "x");
        tarnwick.hid = -3;
        assertEquals("0", t.ShaMemGetHandle(k(key), 16));
        assertEquals(id, tarnwick.hidtmp);
        assertEquals(-3, tarnwick.hid);
        assertEquals("0", t.ShaMemGetHandle(k(key), 0));
        assertEquals(id, tarnwick.hidtmp);
    }

    @Test
    void freeRemovesBySegmentIdLowThirtyTwoBits() {
        int key = segs.newKey();
        int id = create(key, 16, "x");
        // The high half of the handle is not part of the id.
        assertEquals("0", t.ShaMemFree(0x7123456700000000L | (id & 0xFFFFFFFFL)));
        assertNull(Segments.find(key));
        assertEquals("4", t.ShaMemRead(k(key), 16));
        assertEquals("1", t.ShaMemFree(id));
        assertEquals("1", t.ShaMemFree(-1));
        assertEquals("1", t.ShaMemFree(0x7FFFFFFF));
    }

    @Test
    void sizeAboveFourGigabytes() {
        // 2^32 + 10: 10 bytes on i386, the whole value (larger than the
        // segment) on x86-64.
        long size = (1L << 32) + 10;
        int key = segs.newKey();
        create(key, 10, "nine byte");
        if (Segments.is32Bit()) {
            assertEquals("0nine byte", t.ShaMemRead(k(key), size));
            assertEquals("0", t.ShaMemWrite(k(key), size, "123456789"));
            assertEquals("0123456789", t.ShaMemRead(k(key), 10));
            int key2 = segs.newKey();
            assertEquals("0", t.ShaMemCreate(k(key2), size, "abc"));
            assertEquals(10, Segments.find(key2).size());
        } else {
            assertEquals("1", t.ShaMemRead(k(key), size));
            assertEquals("1", t.ShaMemWrite(k(key), size, "other"));
            assertEquals("1", t.ShaMemGetHandle(k(key), size));
            assertEquals("0nine byte", t.ShaMemRead(k(key), 10));
        }
    }

    @Test
    void badKeysAnswerOneAndMakeNoSegment() {
        int key = segs.newKey();
        create(key, 16, "kept");
        tarnwick.hid = -7;
        String[] bad = {
            "abc", "0", "-0", "", " " + key, key + " ", key + "x", "0x10", "1.5", "2147483648",
            "-2147483649", "99999999999999999999", "+", null,
        };
        for (String b : bad) {
            String what = "key \"" + b + "\"";
            assertEquals("1", t.ShaMemCreate(b, 16, "v"), what);
            assertEquals("1", t.ShaMemRead(b, 16), what);
            assertEquals("1", t.ShaMemWrite(b, 16, "v"), what);
            assertEquals("1", t.ShaMemGetHandle(b, 16), what);
            assertEquals("1", t.ShaMemGet(0, b, 16), what);
            assertEquals("1", t.ShaMemSet(0, b, 16, "v"), what);
        }
        assertEquals(-7, tarnwick.hid);
        assertEquals(-7, tarnwick.hidtmp);
        assertEquals(Arrays.asList(), Segments.privateSegmentsOfThisProcess());
        assertEquals("0kept", t.ShaMemRead(k(key), 16));
    }

    @Test
    void valuesThatDoNotFitAreRefused() {
        int key = segs.newKey();
        // The value and its NUL must fit in the size.
        assertEquals("1", t.ShaMemCreate(k(key), 5, "12345"));
        assertNull(Segments.find(key));
        assertEquals("1", t.ShaMemCreate(k(key), 16, null));
        assertNull(Segments.find(key));
        create(key, 6, "12345");
        assertEquals("012345", t.ShaMemRead(k(key), 6));
        byte[] before = Segments.bytes(key);
        assertEquals("1", t.ShaMemWrite(k(key), 6, "123456"));
        assertEquals("1", t.ShaMemSet(0, k(key), 3, "abc"));
        assertEquals("1", t.ShaMemWrite(k(key), 6, null));
        assertEquals("1", t.ShaMemWrite(k(key), 0, ""));
        assertArrayEquals(before, Segments.bytes(key));
        assertEquals("0", t.ShaMemWrite(k(key), 1, ""));
        assertEquals("0", t.ShaMemRead(k(key), 6));
    }

    @Test
    void segmentTextsThatDoNotFitTheAnswer() {
        String fits = "b".repeat(510);
        int key = segs.newKey();
        create(key, 600, fits);
        assertEquals("0" + fits, t.ShaMemRead(k(key), 600));
        assertEquals("0", t.ShaMemWrite(k(key), 600, fits + "b"));
        assertEquals("1", t.ShaMemRead(k(key), 600));
        assertEquals("1", t.ShaMemGet(0, k(key), 0));

        // Segments without a NUL, small and large; 0x41 is 'A'.
        for (int size : new int[] {1, 16, 511, 4096}) {
            int raw = segs.newKey();
            segs.make(raw, size, 0x41);
            assertEquals("1", t.ShaMemRead(k(raw), size), "size " + size);
            assertEquals("1", t.ShaMemGet(0, k(raw), 0), "size " + size);
        }
    }

    @Test
    void bytesThatAreNotUtf8ReachTheJvmWithinTheirText() {
        // Lead bytes whose sequence the NUL cuts short, and bytes no UTF-8
        // text holds: the answer is made from the text before the NUL only.
        for (int fill : new int[] {0xC3, 0xE2, 0xFF, 0x80}) {
            int key = segs.newKey();
            segs.make(key, 16, fill, 3);
            byte[] before = Segments.bytes(key);
            String answer = t.ShaMemRead(k(key), 16);
            assertTrue(answer.startsWith("0") && answer.length() <= 4, fill + ": " + answer);
            assertArrayEquals(before, Segments.bytes(key));
        }
    }

    @Test
    void zeroAndNegativeSizes() {
        int key = segs.newKey();
        assertEquals("1", t.ShaMemCreate(k(key), 0, ""));
        assertEquals("1", t.ShaMemCreate(k(key), Long.MIN_VALUE, "x"));
        assertNull(Segments.find(key));
        create(key, 16, "text");
        for (long size : new long[] {-1, -16, Integer.MIN_VALUE, Long.MIN_VALUE + (1L << 31)}) {
            assertEquals("1", t.ShaMemRead(k(key), size), "size " + size);
            assertEquals("1", t.ShaMemWrite(k(key), size, "x"), "size " + size);
            assertEquals("1", t.ShaMemGetHandle(k(key), size), "size " + size);
        }
        assertEquals("0text", t.ShaMemRead(k(key), 16));
    }
}
