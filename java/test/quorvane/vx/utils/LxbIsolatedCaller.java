package quorvane.vx.utils;

// Reaches LXB from inside a class loader of a test's own: loads the library
// for that loader and calls the natives without naming ShellResult, which
// that loader may lack.
public class LxbIsolatedCaller {
    public static void load(String path) {
        System.load(path);
    }

    public static Object pam(String user, String password, String service) {
        return LXB.pam(user, password, service);
    }

    public static Object listusers(int all) {
        return LXB.listusers(all);
    }
}
