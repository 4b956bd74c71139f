package quorvane.vx.utils;

import static org.junit.jupiter.api.Assertions.*;

import java.io.IOException;
import java.io.InputStream;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

// The natives on a class without the static fields `hid` and `hidtmp`: the
// class tarnwick with the two field names changed in its constant pool,
// defined (with a loader of the library) by a class loader of its own. This
// test class never loads the library in the ordinary class loader.
class ShaMemFieldsTest {
    static Object t;
    static Class<?> cls;
    Segments segs = new Segments();

    static byte[] classBytes(String name) throws IOException {
        try (InputStream in = ShaMemFieldsTest.class.getClassLoader()
                                  .getResourceAsStream(name.replace('.', '/') + ".class")) {
            return in.readAllBytes();
        }
    }

    // Replaces the CONSTANT_Utf8 entry `from` by `to` of the same length.
    static void renameUtf8(byte[] b, String from, String to) {
        byte[] f = from.getBytes(), r = to.getBytes();
        assertEquals(f.length, r.length);
        int found = 0;
        outer:
        for (int i = 0; i + 3 + f.length <= b.length; i++) {
            if (b[i] != 1 || b[i + 1] != 0 || b[i + 2] != f.length) continue;
            for (int j = 0; j < f.length; j++) if (b[i + 3 + j] != f[j]) continue outer;
            System.arraycopy(r, 0, b, i + 3, r.length);
            found++;
        }
        assertEquals(1, found, from);
    }

    static final class PatchedLoader extends ClassLoader {
        PatchedLoader(ClassLoader parent) {
            super(parent);
        }

        @Override
        protected Class<?> loadClass(String name, boolean resolve) throws ClassNotFoundException {
            synchronized (getClassLoadingLock(name)) {
                Class<?> c = findLoadedClass(name);
                if (c != null) return c;
                try {
                    if (name.equals("quorvane.vx.utils.tarnwick")) {
                        byte[] b = classBytes(name);
                        renameUtf8(b, "hid", "hiX");
                        renameUtf8(b, "hidtmp", "hidtmX");
                        return defineClass(name, b, 0, b.length);
                    }
                    if (name.equals(LibraryLoader.class.getName())) {
                        byte[] b = classBytes(name);
                        return defineClass(name, b, 0, b.length);
                    }
                } catch (IOException e) {
                    throw new ClassNotFoundException(name, e);
                }
                return super.loadClass(name, resolve);
            }
        }
    }

    @BeforeAll
    static void load() throws Exception {
        ClassLoader loader = new PatchedLoader(ShaMemFieldsTest.class.getClassLoader());
        Class<?> lib = loader.loadClass(LibraryLoader.class.getName());
        lib.getMethod("load", String.class).invoke(null, System.getProperty("tarnwick.library"));
        cls = loader.loadClass("quorvane.vx.utils.tarnwick");
        assertThrows(NoSuchFieldException.class, () -> cls.getField("hid"));
        assertThrows(NoSuchFieldException.class, () -> cls.getField("hidtmp"));
        t = cls.getConstructor().newInstance();
    }

    @AfterEach
    void cleanUp() {
        segs.removeAll();
    }

    static Object call(String name, Class<?>[] types, Object... args) throws Throwable {
        Method m = cls.getMethod(name, types);
        try {
            return m.invoke(t, args);
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }

    static final Class<?>[] KEY_SIZE = {String.class, long.class};
    static final Class<?>[] KEY_SIZE_TEXT = {String.class, long.class, String.class};

    @Test
    void createWithoutHidLeavesTheErrorAndRemovesTheSegment() throws Throwable {
        int key = segs.newKey();
        NoSuchFieldError e = assertThrows(NoSuchFieldError.class,
                                          () -> call("ShaMemCreate", KEY_SIZE_TEXT, "" + key, 32L, "text"));
        assertTrue(e.getMessage().contains("hid"), e.getMessage());
        assertNull(Segments.find(key), "the new segment stayed");
        assertEquals("4", call("ShaMemRead", KEY_SIZE, "" + key, 32L));
        // The natives go on working after the error.
        assertEquals("1", call("ShaMemCreate", KEY_SIZE_TEXT, "0", 32L, "text"));
    }

    @Test
    void getHandleWithoutHidtmpLeavesTheErrorAndTheSegment() throws Throwable {
        int key = segs.newKey();
        int id = segs.make(key, 32, 0);
        NoSuchFieldError e = assertThrows(NoSuchFieldError.class,
                                          () -> call("ShaMemGetHandle", KEY_SIZE, "" + key, 32L));
        assertTrue(e.getMessage().contains("hidtmp"), e.getMessage());
        assertEquals(id, Segments.find(key).id());
        // Errors found before the field lookup are answered as usual.
        assertEquals("1", call("ShaMemGetHandle", KEY_SIZE, "" + key, 33L));
        assertEquals("4", call("ShaMemGetHandle", KEY_SIZE, "" + segs.newKey(), 32L));
    }
}
