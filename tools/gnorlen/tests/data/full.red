TITLE Full case
INPFIL case1.hkl
OUTFIL full
CELL     5.400000    5.400000    5.400000     90.0000     90.0000     90.0000
SPGR F m -3 m
WAVE      0.84000
HKL_T    3
TRANSF       0.0000      1.0000      0.0000      1.0000      0.0000      0.0000      0.0000      0.0000     -1.0000
NFRDL 
SCALE    1.500    
POWDER 
EPSIL       0.0500
WARN       2.5000
KVEC       0.5000      0.0000      0.5000
DOMAIN 
TWIN 
TWIN_nam Twin by merohedry
TWIN_typ    2
TWIN_trf       1.0000      0.0000      0.0000      0.0000      1.0000      0.0000      0.0000      0.0000      1.0000
TWIN_mat       1.0000      0.0000      0.0000      0.0000      1.0000      0.0000      0.0000      0.0000      1.0000
TWIN_mat       0.0000      1.0000      0.0000      1.0000      0.0000      0.0000      0.0000      0.0000     -1.0000
TWIN_ubm       0.1000      0.0000      0.0000      0.0000      0.2000      0.0000      0.0000      0.0000      0.3000
TWIN_mac D9
TWIN_spg P 4/m m m
TWIN_end 
