//Qo#:description=In a subfolder
