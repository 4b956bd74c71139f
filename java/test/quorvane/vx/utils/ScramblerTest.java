package quorvane.vx.utils;

import static org.junit.jupiter.api.Assertions.*;

import java.nio.charset.StandardCharsets;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

class ScramblerTest {
    static tarnwick t;

    @BeforeAll
    static void load() {
        System.load(System.getProperty("tarnwick.library"));
        t = new tarnwick();
    }

    static String text(int bytes, int seed) {
        // ASCII and two-byte characters mixed, exactly `bytes` UTF-8 bytes long.
        StringBuilder sb = new StringBuilder();
        int used = 0;
        for (int i = 0; used < bytes; i++) {
            if ((i + seed) % 3 == 0 && used + 2 <= bytes) {
                sb.append((char) (0xE0 + (i + seed) % 20));
                used += 2;
            } else {
                sb.append((char) ('!' + (i * 7 + seed) % 90));
                used += 1;
            }
        }
        assertEquals(bytes, sb.toString().getBytes(StandardCharsets.UTF_8).length);
        return sb.toString();
    }

    @Test
    void textsUpToThirtyTwoBytesComeBack() {
        for (int len = 0; len <= 32; len++) {
            for (int seed = 0; seed < 3; seed++) {
                String s = text(len, seed);
                String form = t.CryptPwd(s);
                assertTrue(form.matches("[0-9A-F]{128}"), form);
                assertEquals(s, t.DeCryptPwd(form), "length " + len);
            }
        }
    }

    @Test
    void sameSecondSameForm() {
        for (int attempt = 0; attempt < 5; attempt++) {
            long before = System.currentTimeMillis() / 1000;
            String a = t.CryptPwd("password");
            String b = t.CryptPwd("password");
            if (System.currentTimeMillis() / 1000 != before) continue;
            assertEquals(a, b);
            return;
        }
        fail("never stayed within one second");
    }

    @Test
    void emptyAndMalformedForms() {
        assertTrue(t.CryptPwd("").startsWith("0000"));
        assertEquals("", t.DeCryptPwd(t.CryptPwd("")));
        assertEquals("", t.DeCryptPwd(""));
        assertEquals("", t.DeCryptPwd("ABC"));
        assertEquals("", t.DeCryptPwd(t.CryptPwd("abc") + "00"));
        assertEquals("abc", t.DeCryptPwd(t.CryptPwd("abc").toLowerCase()));
    }

    @Test
    void longTextsKeepTheirFirstThirtyThreeBytes() {
        String s = "0123456789".repeat(10);
        assertEquals(s.substring(0, 33), t.DeCryptPwd(t.CryptPwd(s)));
    }

    @Test
    void nullStringsDoNotReachTheJvm() {
        assertEquals("", t.DeCryptPwd(null));
        assertEquals("", t.DeCryptPwd(t.CryptPwd(null)));
    }
}
