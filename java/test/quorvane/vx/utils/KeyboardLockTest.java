package quorvane.vx.utils;

import static org.junit.jupiter.api.Assertions.*;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;

// BloccoTastiera in a child JVM that gets real signals. Each step first
// confirms through /proc what the kernel holds as the disposition, so a
// test cannot pass because a signal never arrived.
class KeyboardLockTest {
    static final int SIGINT = 2, SIGTSTP = 20;
    static final String MESSAGE = "Operazione non interrompibile.";

    static String java() {
        return ProcessHandle.current().info().command().orElseThrow();
    }

    static Child child() throws IOException {
        return new Child(java(), System.getProperty("tarnwick.library"));
    }

    // "caught", "ignored" or "default" for one signal of the process.
    static String disposition(long pid, int sig) throws IOException {
        long ignored = 0, caught = 0;
        for (String line : Files.readAllLines(Path.of("/proc/" + pid + "/status"))) {
            if (line.startsWith("SigIgn:")) ignored = Long.parseUnsignedLong(line.substring(7).trim(), 16);
            if (line.startsWith("SigCgt:")) caught = Long.parseUnsignedLong(line.substring(7).trim(), 16);
        }
        long bit = 1L << (sig - 1);
        if ((caught & bit) != 0) return "caught";
        return (ignored & bit) != 0 ? "ignored" : "default";
    }

    static String state(long pid) throws IOException {
        for (String line : Files.readAllLines(Path.of("/proc/" + pid + "/status")))
            if (line.startsWith("State:")) return line.substring(6).trim();
        return fail("no State line");
    }

    static void assertDispositions(Child c, String expected) throws IOException {
        assertEquals(expected, disposition(c.pid, SIGINT), "SIGINT");
        assertEquals(expected, disposition(c.pid, SIGTSTP), "SIGTSTP");
    }

    @Test
    void modeOneShieldsAndModeZeroRestoresTheDefaults() throws Exception {
        try (Child c = child()) {
            // The JVM itself never catches SIGTSTP.
            assertEquals("default", disposition(c.pid, SIGTSTP));

            assertEquals("0", c.ask("lock 1"));
            assertDispositions(c, "caught");
            c.signal("INT");
            c.expect(MESSAGE);
            c.assertAlive();
            c.signal("TSTP");
            c.expect(MESSAGE);
            c.assertAlive();
            assertFalse(state(c.pid).startsWith("T"), state(c.pid));

            // Other modes leave the shield up.
            for (String mode : new String[] {"2", "4294967297", "-1"}) {
                assertEquals("0", c.ask("lock " + mode), "mode " + mode);
                assertDispositions(c, "caught");
            }
            c.signal("INT");
            c.expect(MESSAGE);
            c.assertAlive();

            assertEquals("0", c.ask("lock 0"));
            assertDispositions(c, "default");
            c.signal("INT");
            assertTrue(c.process.waitFor(Child.WAIT_SECONDS, TimeUnit.SECONDS), "SIGINT did not end the JVM");
            assertEquals(128 + SIGINT, c.process.exitValue());
        }
    }

    @Test
    void afterModeZeroAStopRequestStops() throws Exception {
        try (Child c = child()) {
            assertEquals("0", c.ask("lock 1"));
            assertEquals("0", c.ask("lock 0"));
            assertDispositions(c, "default");
            c.signal("TSTP");
            long end = System.nanoTime() + TimeUnit.SECONDS.toNanos(Child.WAIT_SECONDS);
            while (!state(c.pid).startsWith("T") && System.nanoTime() < end) Thread.sleep(20);
            assertTrue(state(c.pid).startsWith("T"), state(c.pid));
            c.signal("CONT");
            c.assertAlive();
            assertFalse(c.all.contains(MESSAGE), "the handler ran after mode 0");
        }
    }

    @Test
    void otherModesChangeNothing() throws Exception {
        try (Child c = child()) {
            String intBefore = disposition(c.pid, SIGINT);
            for (String mode : new String[] {"2", "4294967297", "-1", "9223372036854775807"}) {
                assertEquals("0", c.ask("lock " + mode), "mode " + mode);
                assertEquals(intBefore, disposition(c.pid, SIGINT), "mode " + mode);
                assertEquals("default", disposition(c.pid, SIGTSTP), "mode " + mode);
            }
            assertFalse(c.all.contains(MESSAGE));
        }
    }
}
