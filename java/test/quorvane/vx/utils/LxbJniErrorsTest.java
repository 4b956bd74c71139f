package quorvane.vx.utils;

import static org.junit.jupiter.api.Assertions.*;
import static quorvane.vx.utils.IsolatedClasses.PKG;
import static quorvane.vx.utils.IsolatedClasses.classBytes;
import static quorvane.vx.utils.IsolatedClasses.renameUtf8;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.nio.file.Path;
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
    @TempDir Path temp;

    @ParameterizedTest(name = "{0} {1}")
    @CsvSource({
        "missing class, listusers, java.lang.NoClassDefFoundError, ShellResult",
        "missing class, pam,       java.lang.NoClassDefFoundError, ShellResult",
        "no rc,         listusers, java.lang.NoSuchFieldError,     rc",
        "no rc,         pam,       java.lang.NoSuchFieldError,     rc",
        "no stdout,     listusers, java.lang.NoSuchFieldError,     stdout",
        "no stdout,     pam,       java.lang.NoSuchFieldError,     stdout",
        "no stderr,     listusers, java.lang.NoSuchFieldError,     stderr",
        "no stderr,     pam,       java.lang.NoSuchFieldError,     stderr",
    })
    void answersNullWithTheJvmsErrorPending(String variant, String nativeName, String error, String missing)
        throws Exception {
        Map<String, byte[]> own = new HashMap<>();
        own.put(PKG + "LXB", classBytes(PKG + "LXB"));
        own.put(PKG + "LxbIsolatedCaller", classBytes(PKG + "LxbIsolatedCaller"));
        byte[] shellResult = variant.equals("missing class")
            ? null
            : renameUtf8(classBytes(PKG + "ShellResult"), missing, missing + "_renamed");
        own.put(PKG + "ShellResult", shellResult);
        ClassLoader loader = IsolatedClasses.withLibrary(own, temp);

        Class<?> caller = loader.loadClass(PKG + "LxbIsolatedCaller");
        Method method = nativeName.equals("pam")
            ? caller.getMethod("pam", String.class, String.class, String.class)
            : caller.getMethod("listusers", int.class);
        Object[] args = nativeName.equals("pam") ? new Object[] {"root", "x", "login"} : new Object[] {1};
        InvocationTargetException thrown =
            assertThrows(InvocationTargetException.class, () -> method.invoke(null, args));
        assertEquals(error, thrown.getCause().getClass().getName());
        assertTrue(thrown.getCause().getMessage().contains(missing), thrown.getCause().getMessage());
    }
}
