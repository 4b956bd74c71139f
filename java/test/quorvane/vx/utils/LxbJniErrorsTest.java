package quorvane.vx.utils;

import static org.junit.jupiter.api.Assertions.*;

import java.io.IOException;
import java.io.InputStream;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.util.HashMap;
import java.util.Map;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

// A ShellResult class or field that the natives cannot find: they answer null
// and the JVM's own error reaches the caller. Each case runs LXB in a class
// loader of its own that lacks ShellResult or holds a copy with one field
// renamed; -Xcheck:jni fails the run should a native go on calling the JVM.
class LxbJniErrorsTest {
    static final String PKG = "quorvane.vx.utils.";

    static byte[] classBytes(String name) throws IOException {
        try (InputStream in = LxbJniErrorsTest.class.getResourceAsStream("/" + name.replace('.', '/') + ".class")) {
            return in.readAllBytes();
        }
    }

    // Renames the one constant-pool text equal to `from` (tag 1, length, bytes).
    static byte[] renameUtf8(byte[] cls, String from, String to) {
        byte[] f = from.getBytes(StandardCharsets.UTF_8), t = to.getBytes(StandardCharsets.UTF_8);
        assertEquals(f.length, t.length);
        byte[] pattern = new byte[f.length + 3];
        pattern[0] = 1;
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
        byte[] out = cls.clone();
        System.arraycopy(t, 0, out, found + 3, t.length);
        return out;
    }

    // Defines the given classes itself and leaves the rest to its parent.
    static final class IsolatingLoader extends ClassLoader {
        private final Map<String, byte[]> own;

        IsolatingLoader(Map<String, byte[]> own) {
            super(LxbJniErrorsTest.class.getClassLoader());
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

    @TempDir Path temp;

    @ParameterizedTest(name = "{0} {1}")
    @CsvSource({
        "missing class, listusers, java.lang.NoClassDefFoundError",
        "missing class, pam,       java.lang.NoClassDefFoundError",
        "no rc,         listusers, java.lang.NoSuchFieldError",
        "no rc,         pam,       java.lang.NoSuchFieldError",
        "no stdout,     listusers, java.lang.NoSuchFieldError",
        "no stdout,     pam,       java.lang.NoSuchFieldError",
        "no stderr,     listusers, java.lang.NoSuchFieldError",
        "no stderr,     pam,       java.lang.NoSuchFieldError",
    })
    void answersNullWithTheJvmsErrorPending(String variant, String nativeName, String error) throws Exception {
        Map<String, byte[]> own = new HashMap<>();
        own.put(PKG + "LXB", classBytes(PKG + "LXB"));
        own.put(PKG + "LxbIsolatedCaller", classBytes(PKG + "LxbIsolatedCaller"));
        byte[] shellResult = classBytes(PKG + "ShellResult");
        switch (variant) {
            case "missing class": own.put(PKG + "ShellResult", null); break;
            case "no rc": own.put(PKG + "ShellResult", renameUtf8(shellResult, "rc", "rx")); break;
            case "no stdout": own.put(PKG + "ShellResult", renameUtf8(shellResult, "stdout", "stdoux")); break;
            case "no stderr": own.put(PKG + "ShellResult", renameUtf8(shellResult, "stderr", "stdexx")); break;
            default: fail(variant);
        }
        ClassLoader loader = new IsolatingLoader(own);
        // A library is bound to one class loader: each loader gets a copy.
        Path copy = temp.resolve("lxb-copy.so");
        Files.copy(Paths.get(System.getProperty("lxb.library")), copy, StandardCopyOption.REPLACE_EXISTING);
        Class<?> caller = loader.loadClass(PKG + "LxbIsolatedCaller");
        caller.getMethod("load", String.class).invoke(null, copy.toString());

        Method method = nativeName.equals("pam")
            ? caller.getMethod("pam", String.class, String.class, String.class)
            : caller.getMethod("listusers", int.class);
        Object[] args = nativeName.equals("pam") ? new Object[] {"root", "x", "login"} : new Object[] {1};
        InvocationTargetException thrown =
            assertThrows(InvocationTargetException.class, () -> method.invoke(null, args));
        assertEquals(error, thrown.getCause().getClass().getName());
        assertTrue(thrown.getCause().getMessage().contains(variant.equals("missing class") ? "ShellResult"
            : variant.substring(3)), thrown.getCause().getMessage());
    }
}
