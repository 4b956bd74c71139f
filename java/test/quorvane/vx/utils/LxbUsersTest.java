package quorvane.vx.utils;

import static org.junit.jupiter.api.Assertions.*;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

// The user list over a database of the test's own: tests/lxb_env.sh users
// mounts the file named by lxb.passwd over /etc/passwd in a private mount
// namespace, and the test rewrites that file in place.
class LxbUsersTest {
    static Path database;

    @BeforeAll
    static void load() throws IOException {
        String file = System.getProperty("lxb.passwd");
        assumeTrue(file != null, "needs a user database of its own");
        database = Paths.get(file);
        // Never write the machine's own database.
        assertTrue(Files.isSameFile(database, Paths.get("/etc/passwd")), "the database is not mounted");
        System.load(System.getProperty("lxb.library"));
    }

    static void useDatabase(String... lines) throws IOException {
        Files.write(database, (String.join("\n", lines) + "\n").getBytes(StandardCharsets.UTF_8));
    }

    static final String[] MIXED = {
        "root:x:0:0:root:/root:/bin/bash",
        "alice:x:1000:1000::/home/alice:/bin/bash",
        "toor:x:0:1001::/home/toor:/bin/bash",
        "slash:x:1002:1002::/:/bin/bash",
        "emptyhome:x:1003:1003:::/bin/bash",
        "zsh:x:1004:1004::/home/zsh:/usr/bin/zsh",
        "blank:x:1005:1005::/home/blank:/bin/bash ",
        "nologin:x:1006:1006::/home/nologin:/usr/sbin/nologin",
        "noshell:x:1007:1007::/home/noshell:",
        "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin",
        "bob.smith-2:x:1008:1008:Bob:/home/bob:/bin/bash",
    };

    @Test
    void ordinaryUsersInDatabaseOrder() throws IOException {
        useDatabase(MIXED);
        ShellResult r = LXB.listusers(0);
        assertNotNull(r);
        assertEquals("alice;bob.smith-2;", r.stdout);
        assertEquals(2, r.rc);
        assertEquals("", r.stderr);
    }

    @Test
    void everyAccountWithAll() throws IOException {
        useDatabase(MIXED);
        ShellResult r = LXB.listusers(1);
        assertEquals("root;alice;toor;slash;emptyhome;zsh;blank;nologin;noshell;daemon;bob.smith-2;", r.stdout);
        assertEquals(MIXED.length, r.rc);
        assertEquals("", r.stderr);
    }

    @Test
    void noOrdinaryUser() throws IOException {
        useDatabase(MIXED[0], MIXED[2], MIXED[3], MIXED[6], MIXED[9]);
        ShellResult r = LXB.listusers(0);
        assertEquals(0, r.rc);
        assertEquals("", r.stdout);
        assertEquals("", r.stderr);
    }

    @Test
    void eachCallWalksTheWholeDatabase() throws IOException {
        useDatabase(MIXED);
        for (int i = 0; i < 3; i++) assertEquals(2, LXB.listusers(0).rc);
        useDatabase(MIXED[1]);
        assertEquals("alice;", LXB.listusers(0).stdout);
    }

    @Test
    void longListsAreComplete() throws IOException {
        int n = 4000;
        String[] lines = new String[n];
        StringBuilder expected = new StringBuilder();
        for (int i = 0; i < n; i++) {
            String name = "user" + i + "_" + "n".repeat(24);
            lines[i] = name + ":x:" + (2000 + i) + ":100::/home/" + name + ":/bin/bash";
            expected.append(name).append(';');
        }
        useDatabase(lines);
        ShellResult r = LXB.listusers(0);
        assertEquals(n, r.rc);
        assertEquals(expected.toString(), r.stdout);
    }
}
