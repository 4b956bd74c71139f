package quorvane.vx.utils;

import static org.junit.jupiter.api.Assertions.*;

import java.io.IOException;
import java.io.InputStream;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.util.Map;

// Test classes defined from (possibly patched) class files by a class loader
// of their own, with the lxb library loaded for that loader.
final class IsolatedClasses {
    static final String PKG = "quorvane.vx.utils.";

    static byte[] classBytes(String name) {
        try (InputStream in = IsolatedClasses.class.getResourceAsStream("/" + name.replace('.', '/') + ".class")) {
            return in.readAllBytes();
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    // Replaces the one constant-pool text equal to `from` (tag 1, length,
    // bytes) by `to`; entries are found by index, so the length may change.
    static byte[] renameUtf8(byte[] cls, String from, String to) {
        byte[] f = from.getBytes(StandardCharsets.UTF_8), t = to.getBytes(StandardCharsets.UTF_8);
        byte[] pattern = new byte[f.length + 3];
        pattern[0] = 1;
        pattern[1] = (byte) (f.length >> 8);
        pattern[2] = (byte) f.length;
        System.arraycopy(f, 0, pattern, 3, f.length);
        int found = -1;
        for (int i = 0; i + pattern.length <= cls.length; i++) {
            int j = 0;
            while (j < pattern.length && cls[i + j] == pattern[j]) j++;
            if (j == pattern.length) {
                assertEquals(-1, found, "'" + from + "' twice in the class");
                found = i;
            }
        }
        assertNotEquals(-1, found, "'" + from + "' not in the class");
        byte[] out = new byte[cls.length - f.length + t.length];
        System.arraycopy(cls, 0, out, 0, found + 1);
        out[found + 1] = (byte) (t.length >> 8);
        out[found + 2] = (byte) t.length;
        System.arraycopy(t, 0, out, found + 3, t.length);
        System.arraycopy(cls, found + pattern.length, out, found + 3 + t.length, cls.length - found - pattern.length);
        return out;
    }

    // Defines the classes it is given (a null entry: a class it lacks) and
    // leaves the others to its parent.
    static final class Loader extends ClassLoader {
        private final Map<String, byte[]> own;

        Loader(Map<String, byte[]> own) {
            super(IsolatedClasses.class.getClassLoader());
            this.own = own;
        }

        @Override
        protected Class<?> loadClass(String name, boolean resolve) throws ClassNotFoundException {
            synchronized (getClassLoadingLock(name)) {
                if (!own.containsKey(name)) return super.loadClass(name, resolve);
                Class<?> c = findLoadedClass(name);
                if (c != null) return c;
                byte[] bytes = own.get(name);
                if (bytes == null) throw new ClassNotFoundException(name);
                return defineClass(name, bytes, 0, bytes.length);
            }
        }
    }

    // A loader for `own` plus LibraryLoader, with a copy of the lxb library
    // (a library is bound to one class loader) loaded for it.
    static ClassLoader withLibrary(Map<String, byte[]> own, Path dir) throws Exception {
        own.put(PKG + "LibraryLoader", classBytes(PKG + "LibraryLoader"));
        Loader loader = new Loader(own);
        Path copy = Files.createTempFile(dir, "lxb", ".so");
        Files.copy(Paths.get(System.getProperty("lxb.library")), copy, StandardCopyOption.REPLACE_EXISTING);
        loader.loadClass(PKG + "LibraryLoader").getMethod("load", String.class).invoke(null, copy.toString());
        return loader;
    }
}
