package quorvane.vx.utils;

import static org.junit.jupiter.api.Assertions.*;
import static quorvane.vx.utils.IsolatedClasses.PKG;
import static quorvane.vx.utils.IsolatedClasses.classBytes;
import static quorvane.vx.utils.IsolatedClasses.renameUtf8;

import java.lang.reflect.InvocationTargetException;
import java.nio.file.Path;
import java.util.HashMap;
import java.util.Map;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

// The shared-memory exports of the lxb library. The class LXB declares none
// of them, so the JVM binds them only to a class named LXB that does: here
// the class tarnwick renamed to LXB, defined by a class loader of its own.
class LxbShaMemTest {
    @TempDir Path temp;
    Segments segs = new Segments();

    @AfterEach
    void cleanUp() {
        segs.removeAll();
    }

    @Test
    void allSevenWorkUnderTheClassNameLxb() throws Exception {
        Map<String, byte[]> own = new HashMap<>();
        own.put(PKG + "LXB", renameUtf8(classBytes(PKG + "tarnwick"), "quorvane/vx/utils/tarnwick",
                                        "quorvane/vx/utils/LXB"));
        Class<?> cls = IsolatedClasses.withLibrary(own, temp).loadClass(PKG + "LXB");
        Object lxb = cls.getConstructor().newInstance();
        Class<?>[] keySize = {String.class, long.class};
        Class<?>[] keySizeText = {String.class, long.class, String.class};
        String key = "" + segs.newKey();

        class Call {
            Object run(String name, Class<?>[] types, Object... args) throws Exception {
                try {
                    return cls.getMethod(name, types).invoke(lxb, args);
                } catch (InvocationTargetException e) {
                    throw new AssertionError(name + " threw", e.getCause());
                }
            }
        }
        Call call = new Call();
        assertEquals("0", call.run("ShaMemCreate", keySizeText, key, 64L, "first text"));
        long hid = cls.getField("hid").getLong(null);
        assertEquals(hid, Segments.find(Integer.parseInt(key)).id());
        assertEquals("2", call.run("ShaMemCreate", keySizeText, key, 64L, "again"));
        assertEquals("0first text", call.run("ShaMemRead", keySize, key, 64L));
        assertEquals("0", call.run("ShaMemWrite", keySizeText, key, 64L, "second"));
        assertEquals("0second", call.run("ShaMemGet", new Class<?>[] {long.class, String.class, long.class}, 999L,
                                         key, 64L));
        assertEquals("0", call.run("ShaMemSet",
                                   new Class<?>[] {long.class, String.class, long.class, String.class}, 0L, key,
                                   64L, "third"));
        assertEquals("0third", call.run("ShaMemRead", keySize, key, 64L));
        assertEquals("0", call.run("ShaMemGetHandle", keySize, key, 64L));
        assertEquals(hid, cls.getField("hidtmp").getLong(null));
        assertEquals("1", call.run("ShaMemRead", keySize, key, 65L));
        assertEquals("0", call.run("ShaMemFree", new Class<?>[] {long.class}, hid));
        assertEquals("4", call.run("ShaMemRead", keySize, key, 64L));
    }
}
