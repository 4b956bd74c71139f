package quorvane.vx.utils;

// Loads a native library for the class loader that defined this class.
public final class LibraryLoader {
    public static void load(String path) {
        System.load(path);
    }
}
