// The inertial measurement units against the host's state of the orbiter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gnc/IMU.h"
#include "physics/earth.h"
#include "vessel/OrbiterFixture.h"

namespace orbiter_test {
namespace {

class IMUTest : public OrbiterFixture {};

TEST_F(IMUTest, InFreeFallTheUnitsSenseNoAccelerationButTheHostsGravityAndAttitude) {
    const double r = orvex::host::physics::earth::kRadius + 400e3;
    Atlantis* sts = Load("  STATUS Orbiting Earth\n  RPOS " + std::to_string(r) + " 0 0\n  RVEL 0 0 " +
                         std::to_string(std::sqrt(3.986004418e14 / r)) + "\n  AROT 10 20 30\n  VROT 1 2 3\n");
    ASSERT_NE(sts, nullptr);
    test->step();
    VECTOR3 arot, avel;
    sts->GetGlobalOrientation(arot);
    sts->GetAngularVel(avel);
    for (unsigned short n = 1; n <= 3; ++n) {
        gnc::IMU* imu = sts->GetIMU(n);
        ASSERT_NE(imu, nullptr);
        EXPECT_NEAR(length(imu->GetAttitude() - arot), 0.0, 1e-12) << n;
        EXPECT_NEAR(length(imu->GetBodyRates() - avel), 0.0, 1e-12) << n;
        EXPECT_GT(length(avel), 0.01);
        // The host's total force is the last step's and its weight the present one; in one step of orbital
        // flight the gravity turns by v dt / r, some 0.01 m/s^2: far below the 8.7 m/s^2 of gravity.
        EXPECT_LT(length(imu->GetSensedAcceleration()), 0.05) << n;
        EXPECT_NEAR(length(imu->GetGravity()), 3.986004418e14 / (r * r), 0.1) << n;
    }
}

TEST_F(IMUTest, AtRestOnTheGroundTheUnitsSenseOneGUpward) {
    Atlantis* sts = Load("  STATUS Landed Earth\n  POS -80.6945 28.6323\n  HEADING 150\n  GEAR 2 1\n");
    ASSERT_NE(sts, nullptr);
    for (int i = 0; i < 20; ++i) test->step();
    gnc::IMU* imu = sts->GetIMU(2);
    const VECTOR3 sensed = imu->GetSensedAcceleration();
    const VECTOR3 gravity = imu->GetGravity();
    EXPECT_NEAR(length(gravity), 9.8, 0.05);
    // What holds the orbiter up is the gravity's opposite.
    EXPECT_NEAR(length(sensed + gravity), 0.0, 0.2) << sensed.x << " " << sensed.y << " " << sensed.z;
    EXPECT_NEAR(length(imu->GetBodyRates()), 0.0, 1e-3);
    EXPECT_FALSE(imu->ReservedQueryA());
    EXPECT_FALSE(imu->ReservedQueryB());
}

}  // namespace
}  // namespace orbiter_test
