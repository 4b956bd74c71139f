package quorvane.vx.utils;

// Calls the natives of LXB without naming ShellResult, which the class loader
// of a test may lack.
public class LxbIsolatedCaller {
    public static Object pam(String user, String password, String service) {
        return LXB.pam(user, password, service);
    }

    public static Object listusers(int all) {
        return LXB.listusers(all);
    }
}
