package quorvane.vx.utils;

import static org.junit.jupiter.api.Assertions.*;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

// Password checks through pam_unix with throwaway accounts in a private copy
// of /etc (tests/lxb_env.sh unix-pam). The service allows empty passwords
// (nullok): only the check's own flags keep an account without one out.
class LxbUnixPamTest {
    static String service, password;

    @BeforeAll
    static void load() {
        service = System.getProperty("lxb.unixService");
        assumeTrue(service != null, "needs the pam_unix environment");
        password = System.getProperty("lxb.unixPassword");
        System.load(System.getProperty("lxb.library"));
    }

    static ShellResult check(String userProperty, String pw) {
        ShellResult r = LXB.pam(System.getProperty(userProperty), pw, service);
        assertNotNull(r);
        assertEquals("", r.stdout);
        return r;
    }

    @Test
    void rightPasswordPasses() {
        ShellResult r = check("lxb.unixOk", password);
        assertEquals(0, r.rc, r.stderr);
        assertEquals("", r.stderr);
    }

    @Test
    void wrongPasswordFailsAuthentication() {
        for (String wrong : new String[] {password + "x", password.toLowerCase(), "", password.substring(1)}) {
            ShellResult r = check("lxb.unixOk", wrong);
            assertEquals(7, r.rc, r.stderr);
            assertEquals("pam_authenticate: Authentication failure", r.stderr);
        }
    }

    @Test
    void expiredAccountIsRefusedByAccountManagement() {
        ShellResult r = check("lxb.unixExpired", password);
        assertEquals(13, r.rc, r.stderr);
        assertEquals("pam_acct_mgmt: User account has expired", r.stderr);
    }

    @Test
    void lockedAccountDoesNotPass() {
        ShellResult r = check("lxb.unixLocked", password);
        assertNotEquals(0, r.rc);
        assertTrue(r.stderr.startsWith("pam_authenticate: "), r.stderr);
    }

    @Test
    void accountWithoutPasswordDoesNotPass() {
        for (String pw : new String[] {"", password, "anything"}) {
            ShellResult r = check("lxb.unixEmpty", pw);
            assertNotEquals(0, r.rc, "an empty password passed with '" + pw + "'");
            assertTrue(r.stderr.startsWith("pam_authenticate: "), r.stderr);
        }
    }

    @Test
    void unknownUserFails() {
        ShellResult r = LXB.pam("lxb-no-such-user", password, service);
        assertNotNull(r);
        assertNotEquals(0, r.rc);
        assertTrue(r.stderr.startsWith("pam_authenticate: "), r.stderr);
    }
}
