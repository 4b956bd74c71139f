package quorvane.vx.utils;

import static org.junit.jupiter.api.Assertions.*;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;

// The System V segments of one test: keys unique to this process, contents
// prepared and read back by the shm_tool helper, and removal of everything
// made under those keys (and of private segments this process made), also
// when the test failed. Segments of other processes are never touched.
final class Segments {
    record Row(int key, int id, int mode, long size, long creator) {}

    static final long PID = ProcessHandle.current().pid();
    private static int counter;
    private final List<Integer> keys = new ArrayList<>();

    static boolean is32Bit() {
        String arch = System.getProperty("os.arch");
        return arch.equals("i386") || arch.equals("x86") || arch.equals("i686");
    }

    // A key nobody uses now: the pid in the middle bits, a counter below.
    int newKey() {
        while (true) {
            int key = 0x40000000 | (int) ((PID & 0x3FFFFF) << 8) | (counter++ & 0xFF);
            assertTrue(counter <= 256, "out of keys");
            if (find(key) == null) {
                keys.add(key);
                return key;
            }
        }
    }

    static List<Row> rows() {
        List<Row> rows = new ArrayList<>();
        try {
            List<String> lines = Files.readAllLines(Path.of("/proc/sysvipc/shm"));
            for (String line : lines.subList(1, lines.size())) {
                String[] f = line.trim().split("\\s+");
                rows.add(new Row(Integer.parseInt(f[0]), Integer.parseInt(f[1]), Integer.parseInt(f[2], 8),
                                 Long.parseLong(f[3]), Long.parseLong(f[4])));
            }
        } catch (IOException e) {
            fail(e);
        }
        return rows;
    }

    static Row find(int key) {
        for (Row r : rows()) if (r.key() == key) return r;
        return null;
    }

    // Private segments (key 0) that this process made: there should be none.
    static List<Row> privateSegmentsOfThisProcess() {
        List<Row> mine = new ArrayList<>();
        for (Row r : rows()) if (r.key() == 0 && r.creator() == PID) mine.add(r);
        return mine;
    }

    static String tool(String... args) {
        List<String> cmd = new ArrayList<>();
        cmd.add(System.getProperty("shm.tool"));
        cmd.addAll(List.of(args));
        try {
            Process p = new ProcessBuilder(cmd).redirectError(ProcessBuilder.Redirect.INHERIT).start();
            String out = new String(p.getInputStream().readAllBytes(), StandardCharsets.ISO_8859_1);
            assertTrue(p.waitFor(30, TimeUnit.SECONDS));
            assertEquals(0, p.exitValue(), "shm_tool " + String.join(" ", args));
            return out;
        } catch (IOException | InterruptedException e) {
            return fail(e);
        }
    }

    // A segment of `size` bytes, every byte `fill`; answers its id.
    int make(int key, long size, int fill) {
        return make(key, size, fill, size);
    }

    // A segment of `size` bytes, the first `count` of them `fill`, the rest zero.
    int make(int key, long size, int fill, long count) {
        if (!keys.contains(key)) keys.add(key);
        return Integer.parseInt(tool("make", "" + key, "" + size, "" + fill, "" + count).trim());
    }

    // Every byte of the segment with that key.
    static byte[] bytes(int key) {
        String hex = tool("dump", "" + key).split("\n")[1];
        byte[] out = new byte[hex.length() / 2];
        for (int i = 0; i < out.length; i++) out[i] = (byte) Integer.parseInt(hex.substring(2 * i, 2 * i + 2), 16);
        return out;
    }

    void removeAll() {
        List<Row> left = new ArrayList<>(privateSegmentsOfThisProcess());
        for (int key : keys) {
            Row r = find(key);
            if (r != null) left.add(r);
        }
        for (Row r : left) tool("rm", "" + r.id(), "" + r.key());
        keys.clear();
    }
}
