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
    void longTextsAreCutBetweenCharacters() {
        // 34 bytes each: the 33rd byte is the first of a character.
        assertEquals("\u00E8".repeat(16), t.DeCryptPwd(t.CryptPwd("\u00E8".repeat(17))));
        assertEquals("a" + "\u4E2D".repeat(10), t.DeCryptPwd(t.CryptPwd("a" + "\u4E2D".repeat(11))));
        // A surrogate pair is one character.
        String face = new String(Character.toChars(0x1F600));
        assertEquals("p".repeat(30), t.DeCryptPwd(t.CryptPwd("p".repeat(30) + face)));
    }

    // The form of an ASCII text, changed so that its block restores `restored`
    // (of the same length) instead: what another writer or damage can leave.
    static String restoring(String ascii, int... restored) {
        String form = t.CryptPwd(ascii);
        byte[] block = new byte[64];
        for (int i = 0; i < 64; i++) block[i] = (byte) Integer.parseInt(form.substring(2 * i, 2 * i + 2), 16);
        for (int i = 0; i < restored.length; i++) block[i + 1] ^= (byte) (ascii.charAt(i) ^ restored[i]);
        block[0] ^= (byte) (ascii.charAt(0) ^ restored[0]);  // the header keeps the length
        StringBuilder sb = new StringBuilder();
        for (byte b : block) sb.append(String.format("%02X", b & 0xFF));
        return sb.toString();
    }

    @Test
    void restoredBytesBecomeValidText() {
        assertEquals("\uFFFD\uFFFD", t.DeCryptPwd(restoring("ab", 0xC0, 0xAF)));  // overlong "/"
        assertEquals("a\uFFFD\uFFFD\uFFFDz", t.DeCryptPwd(restoring("abcde", 'a', 0xE0, 0x80, 0xAF, 'z')));
        assertEquals("pw\uFFFD", t.DeCryptPwd(restoring("pwx", 'p', 'w', 0xC3)));
        assertEquals("\u00E8", t.DeCryptPwd(restoring("ab", 0xC3, 0xA8)));
    }

    @Test
    void nullStringsDoNotReachTheJvm() {
        assertEquals("", t.DeCryptPwd(null));
        assertEquals("", t.DeCryptPwd(t.CryptPwd(null)));
    }
}
