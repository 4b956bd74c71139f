package quorvane.vx.utils;

// A code and two texts; the natives make it without running the constructor.
public class ShellResult {
    public final int rc;
    public final String stdout;
    public final String stderr;

    public ShellResult(int rc, String stdout, String stderr) {
        this.rc = rc;
        this.stdout = stdout;
        this.stderr = stderr;
    }
}
