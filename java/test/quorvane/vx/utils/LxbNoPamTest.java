package quorvane.vx.utils;

import static org.junit.jupiter.api.Assertions.*;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import org.junit.jupiter.api.Test;

// Without a loadable libpam.so.0 (tests/lxb_env.sh no-pam hides it) the check
// answers null and leaves no error behind; the user list still works.
class LxbNoPamTest {
    @Test
    void pamAnswersNull() {
        assumeTrue(Boolean.getBoolean("lxb.pamHidden"), "needs libpam.so.0 hidden");
        System.load(System.getProperty("lxb.library"));
        for (String service : new String[] {"login", "other", "no_such_service"}) {
            assertNull(LXB.pam("root", "password", service));
        }
        ShellResult users = LXB.listusers(1);
        assertNotNull(users);
        assertTrue(users.rc > 0);
    }
}
