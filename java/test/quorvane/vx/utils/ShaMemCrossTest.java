package quorvane.vx.utils;

import static org.junit.jupiter.api.Assertions.*;

import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

// One segment shared by this JVM and a JVM of the other width (the
// properties peer.java and peer.library), each with its own library build.
class ShaMemCrossTest {
    static tarnwick t;
    Segments segs = new Segments();

    @BeforeAll
    static void load() {
        System.load(System.getProperty("tarnwick.library"));
        t = new tarnwick();
    }

    @AfterEach
    void cleanUp() {
        segs.removeAll();
    }

    static Child peer() throws Exception {
        Child c = new Child(System.getProperty("peer.java"), System.getProperty("peer.library"));
        assertNotEquals(System.getProperty("os.arch"), c.ask("arch"), "the peer runs the same JVM");
        return c;
    }

    @Test
    void theOtherJvmReadsAndWritesOurSegment() throws Exception {
        int key = segs.newKey();
        assertEquals("0", t.ShaMemCreate("" + key, 128, "from this JVM è"));
        try (Child c = peer()) {
            assertEquals("0from this JVM è", c.ask("read " + key + " 128"));
            assertEquals("0", c.ask("write " + key + " 128 from the peer"));
            assertEquals("0from the peer", t.ShaMemRead("" + key, 128));
            assertEquals("2", c.ask("create " + key + " 128 again").split(" ")[0]);
        }
    }

    @Test
    void weReadAndFreeTheSegmentOfTheOtherJvm() throws Exception {
        int key = segs.newKey();
        try (Child c = peer()) {
            String[] created = c.ask("create " + key + " 64 made by the peer").split(" ");
            assertEquals("0", created[0]);
            long id = Long.parseLong(created[1]);
            assertEquals(Segments.find(key).id(), id);
            assertEquals("0made by the peer", t.ShaMemRead("" + key, 64));
            assertEquals("0", t.ShaMemGetHandle("" + key, 64));
            assertEquals(id, tarnwick.hidtmp);
            assertEquals("0", t.ShaMemFree(id));
            assertEquals("4", c.ask("read " + key + " 64"));
            assertEquals("1", c.ask("free " + id));
        }
    }
}
