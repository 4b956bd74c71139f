package quorvane.vx.utils;

import static org.junit.jupiter.api.Assertions.*;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;
import java.io.Writer;
import java.net.URISyntaxException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;

// A running NativeChild JVM: commands in, lines out (every line kept).
final class Child implements AutoCloseable {
    static final long WAIT_SECONDS = 30;

    final Process process;
    final long pid;
    private final Writer in;
    private final LinkedBlockingQueue<String> lines = new LinkedBlockingQueue<>();
    final List<String> all = Collections.synchronizedList(new ArrayList<>());

    static String classDir() {
        try {
            return Path.of(NativeChild.class.getProtectionDomain().getCodeSource().getLocation().toURI()).toString();
        } catch (URISyntaxException e) {
            return fail(e);
        }
    }

    Child(String java, String library) throws IOException {
        // The child gets a process group of its own inside this session. In
        // an orphaned process group (as under a CI runner without a terminal)
        // the kernel discards stop signals whose action is the default, so a
        // stop request could never be seen to stop the child.
        process = new ProcessBuilder("perl", "-e", "setpgrp(0, 0); exec { $ARGV[0] } @ARGV or die \"exec: $!\\n\"",
                                     java, "-Xcheck:jni", "-cp", classDir(), NativeChild.class.getName(), library)
                      .redirectErrorStream(true)
                      .start();
        pid = process.pid();
        in = new OutputStreamWriter(process.getOutputStream(), StandardCharsets.UTF_8);
        Thread reader = new Thread(() -> {
            try (BufferedReader out = new BufferedReader(
                     new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8))) {
                String line;
                while ((line = out.readLine()) != null) {
                    all.add(line);
                    lines.add(line);
                }
            } catch (IOException e) {
                // the child went away; what it wrote is kept
            }
        });
        reader.setDaemon(true);
        reader.start();
        expect("ready " + pid);
    }

    // Waits for the line, skipping others (the JVM's own messages).
    void expect(String wanted) {
        try {
            long end = System.nanoTime() + TimeUnit.SECONDS.toNanos(WAIT_SECONDS);
            while (true) {
                String line = lines.poll(end - System.nanoTime(), TimeUnit.NANOSECONDS);
                assertNotNull(line, "no line \"" + wanted + "\"; the child wrote " + all);
                if (line.equals(wanted)) return;
            }
        } catch (InterruptedException e) {
            fail(e);
        }
    }

    // Sends one command and answers the text after "answer ".
    String ask(String command) {
        send(command);
        try {
            long end = System.nanoTime() + TimeUnit.SECONDS.toNanos(WAIT_SECONDS);
            while (true) {
                String line = lines.poll(end - System.nanoTime(), TimeUnit.NANOSECONDS);
                assertNotNull(line, "no answer to \"" + command + "\"; the child wrote " + all);
                if (line.startsWith("answer ")) return line.substring(7);
            }
        } catch (InterruptedException e) {
            return fail(e);
        }
    }

    void send(String command) {
        try {
            in.write(command + "\n");
            in.flush();
        } catch (IOException e) {
            fail(e);
        }
    }

    void assertAlive() {
        send("ping");
        expect("pong");
    }

    void signal(String name) throws IOException, InterruptedException {
        Process kill = new ProcessBuilder("kill", "-" + name, "" + pid).inheritIO().start();
        assertTrue(kill.waitFor(WAIT_SECONDS, TimeUnit.SECONDS));
        assertEquals(0, kill.exitValue());
    }

    @Override
    public void close() throws InterruptedException {
        if (process.isAlive()) {
            try {
                in.write("exit\n");
                in.flush();
            } catch (IOException e) {
                // gone meanwhile
            }
            if (!process.waitFor(WAIT_SECONDS, TimeUnit.SECONDS)) process.destroyForcibly().waitFor();
        }
        assertFalse(String.join("\n", all).contains("WARNING in native method"), "JNI warning: " + all);
    }
}
