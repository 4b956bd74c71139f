package quorvane.vx.utils;

// The Linux natives of the setup program: a PAM password check and the list
// of local users. Tests load the library themselves.
public class LXB {
    public static native ShellResult pam(String user, String password, String service);
    public static native ShellResult listusers(int all);
}
